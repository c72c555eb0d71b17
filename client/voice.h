#pragma once
// The intro voice, played once from memory through PlaySoundW.

#include <cstdint>
#include <span>

// Starts introVoiceWAV without waiting for it; does nothing for a clip under 44 bytes.
void playIntroVoice();

// Stops whatever the process plays through PlaySoundW.
void stopIntroVoice();

// The same rules for any clip; playIntroVoice passes introVoiceWAV.
void playVoiceClip(std::span<const std::uint8_t> clip);
