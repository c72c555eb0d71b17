// The intro voice on Linux: a GStreamer pipeline that reads the clip where it
// lies in memory (a GMemoryInputStream over the bytes, no copy, no file). With
// no sound server the pipeline fails on its own and stays silent.
#include <gst/gst.h>
#include <gio/gio.h>

#include "client/assets.h"
#include "client/voice.h"
#include "client/webkit/intro_frame_gtk.h"

namespace {

// The length of a canonical PCM WAVE header; anything shorter cannot be a clip.
constexpr std::size_t shortestClip = 44;

// The sound server's own sink, not autoaudiosink: without a server that
// would fall back to ALSA, whose library writes its failures to standard
// error on a machine without a sound card.
const char pipelineText[] = "giostreamsrc name=clip ! wavparse ! audioconvert ! audioresample ! pulsesink";

GstElement* voice = nullptr;
guint busWatch = 0;
GThread* preparing = nullptr;  // the intro voice's pipeline being made ready
bool stopped = false;

void stop() {
    stopped = true;
    if (preparing != nullptr) g_thread_join(preparing);  // its pipeline, handed over later, is let go then
    preparing = nullptr;
    if (voice == nullptr) return;
    if (busWatch != 0) g_source_remove(busWatch);
    busWatch = 0;
    gst_element_set_state(voice, GST_STATE_NULL);
    gst_object_unref(voice);
    voice = nullptr;
}

// The clip's end, or a failure (no sound output): the pipeline is let go.
gboolean onBusMessage(GstBus*, GstMessage* message, gpointer) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR) return G_SOURCE_CONTINUE;
    busWatch = 0;  // this watch ends by returning G_SOURCE_REMOVE
    stop();
    return G_SOURCE_REMOVE;
}

// The pipeline over `clip` in READY: the elements loaded and the sound server
// reached, no sound stream yet, so starting it later is quick. Null when
// there is nowhere to play it. Callable from any thread.
GstElement* readyPipeline(std::span<const std::uint8_t> clip) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return nullptr;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(pipelineText, &error);
    if (error != nullptr) {  // a missing element comes back as a pipeline with an error
        g_error_free(error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return nullptr;
    }
    if (pipeline == nullptr) return nullptr;

    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "clip");
    GInputStream* stream = g_memory_input_stream_new_from_data(clip.data(), static_cast<gssize>(clip.size()), nullptr);
    g_object_set(source, "stream", stream, nullptr);
    g_object_unref(stream);
    gst_object_unref(source);

    if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

// On the UI thread: the pipeline becomes the voice, its bus watched by the main loop.
bool adopt(GstElement* pipeline) {
    if (pipeline == nullptr) return false;
    if (stopped || voice != nullptr) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return false;
    }
    voice = pipeline;
    GstBus* bus = gst_element_get_bus(pipeline);
    busWatch = gst_bus_add_watch(bus, onBusMessage, nullptr);
    gst_object_unref(bus);
    return true;
}

// Returns at once; playing goes on in GStreamer's threads.
void start() {
    if (voice != nullptr) gst_element_set_state(voice, GST_STATE_PLAYING);
}

gboolean onIntroVoiceReady(gpointer pipeline) {
    if (preparing != nullptr) g_thread_join(preparing);  // it has ended: it handed this over last
    preparing = nullptr;
    if (adopt(static_cast<GstElement*>(pipeline))) whenIntroFrameShown(start);
    return G_SOURCE_REMOVE;
}

// GStreamer's registry, its plugins and the server's connection are made off
// the UI thread, which serves WebKit's processes while they start.
gpointer prepareIntroVoice(gpointer) {
    // Always through the loop: called here, it would run on this thread while the loop has not started.
    g_idle_add(onIntroVoiceReady, readyPipeline(introVoiceWAV));
    return nullptr;
}

}  // namespace

void playVoiceClip(std::span<const std::uint8_t> clip) {
    if (clip.size() < shortestClip || voice != nullptr || preparing != nullptr) return;
    stopped = false;
    if (adopt(readyPipeline(clip))) start();
}

// The voice goes with the picture: the sandboxed web process may take a
// second or more to paint, and the clip is as long as the intro's reveal.
void playIntroVoice() {
    if (introVoiceWAV.size() < shortestClip || voice != nullptr || preparing != nullptr) return;
    stopped = false;
    preparing = g_thread_new("voice", prepareIntroVoice, nullptr);
}

void stopIntroVoice() { stop(); }
