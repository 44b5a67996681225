// Writers of the sound formats the decoders read: WAV (PCM) and Ogg Vorbis
// (through libvorbisenc). Test fixtures, sndtool and the content generator
// make their sounds with these.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Sound {

struct SWavLayout
{
    enum EList
    {
        List_None,
        List_BeforeFormat, // a "LIST" chunk ahead of "fmt " (readers refuse it)
        List_BeforeData, // a "LIST" chunk between "fmt " and "data"
    };
    bool extendedFormat = false; // an 18-byte "fmt " with a zero extension size
    EList list = List_None;
};

// A RIFF/WAVE file of the PCM bytes (8-bit unsigned or 16-bit signed
// little-endian, channels interleaved).
std::vector<uint8_t> WriteWav(int32_t rate, int32_t channels, int32_t bits, const void* pcm, uint32_t bytes,
                              const SWavLayout& layout = SWavLayout());

// An Ogg Vorbis file of 16-bit interleaved frames at a VBR quality of -0.1
// (smallest) .. 1 (best); empty when the encoder refuses the parameters.
// Files of different serial numbers put one after another make a chained
// file.
std::vector<uint8_t> EncodeOggVorbis(int32_t rate, int32_t channels, const int16_t* pcm, uint32_t frames,
                                     float quality = 0.4f, int32_t serial = 0x5eed);

} // namespace Engine::Sound
