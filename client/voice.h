#pragma once
// The intro voice, played once from memory without waiting for it
// (voice_win32.cpp: PlaySoundW; voice_gstreamer.cpp: a GStreamer pipeline).

#include <cstdint>
#include <span>

// Starts introVoiceWAV without waiting for it; does nothing for a clip under 44 bytes.
// On Linux the sound starts once the intro's first frame is on the screen.
void playIntroVoice();

// Stops whatever the voice plays; nothing happens when nothing plays.
void stopIntroVoice();

// The same rules for any clip; playIntroVoice passes introVoiceWAV. The clip
// must stay valid for the rest of the process: it is played where it lies.
void playVoiceClip(std::span<const std::uint8_t> clip);
