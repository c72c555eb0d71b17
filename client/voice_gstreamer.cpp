// The intro voice on Linux: a GStreamer pipeline that reads the clip where it
// lies in memory (a GMemoryInputStream over the bytes, no copy, no file). With
// no sound server or device the pipeline fails on its own and stays silent.
#include <gst/gst.h>
#include <gio/gio.h>

#include "client/assets.h"
#include "client/voice.h"

namespace {

// The length of a canonical PCM WAVE header; anything shorter cannot be a clip.
constexpr std::size_t shortestClip = 44;

const char pipelineText[] = "giostreamsrc name=clip ! wavparse ! audioconvert ! audioresample ! autoaudiosink";

GstElement* playing = nullptr;
guint busWatch = 0;

void stop() {
    if (playing == nullptr) return;
    if (busWatch != 0) g_source_remove(busWatch);
    busWatch = 0;
    gst_element_set_state(playing, GST_STATE_NULL);
    gst_object_unref(playing);
    playing = nullptr;
}

// The clip's end, or a failure (no sound output): the pipeline is let go.
gboolean onBusMessage(GstBus*, GstMessage* message, gpointer) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR) return G_SOURCE_CONTINUE;
    busWatch = 0;  // this watch ends by returning G_SOURCE_REMOVE
    stop();
    return G_SOURCE_REMOVE;
}

}  // namespace

void playVoiceClip(std::span<const std::uint8_t> clip) {
    if (clip.size() < shortestClip || playing != nullptr) return;
    if (!gst_init_check(nullptr, nullptr, nullptr)) return;

    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(pipelineText, &error);
    if (error != nullptr) {  // a missing element comes back as a pipeline with an error
        g_error_free(error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return;
    }
    if (pipeline == nullptr) return;

    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "clip");
    GInputStream* stream = g_memory_input_stream_new_from_data(clip.data(), static_cast<gssize>(clip.size()), nullptr);
    g_object_set(source, "stream", stream, nullptr);
    g_object_unref(stream);
    gst_object_unref(source);

    GstBus* bus = gst_element_get_bus(pipeline);
    busWatch = gst_bus_add_watch(bus, onBusMessage, nullptr);
    gst_object_unref(bus);
    playing = pipeline;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);  // returns at once; playing goes on in GStreamer's threads
}

void playIntroVoice() { playVoiceClip(introVoiceWAV); }

void stopIntroVoice() { stop(); }
