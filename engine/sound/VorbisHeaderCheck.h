// Checks the Vorbis headers of an Ogg file before the decoding library sees
// them. The library (1.3.7) takes setups it cannot decode: a codebook whose
// codeword lengths do not fill its code space exactly makes its decoder
// set-up fail, which its file reader ignores, and the next audio packet
// divides by zero in the residue decoding; a value-mapped codebook of
// dimension 0 hangs that set-up (lookup type 1) or divides by zero in a
// format-0 residue (lookup type 2). The check reads the whole setup header
// by the format's own rules, so a refusal names what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine::Sound {

class CVorbisHeaderCheck
{
public:
    // Every Vorbis stream of the file, each link of a chained file, its
    // pages read as the library reads them (a damaged page is skipped):
    // empty when every setup header is sound and the library's decoder
    // starts on its stream's headers, else "link N's ...: reason".
    static std::string CheckFile(const uint8_t* data, size_t size);
    // One setup header packet (type 5) of a stream of that many channels:
    // empty when sound, else the reason.
    static std::string CheckSetup(const uint8_t* packet, size_t bytes, int channels);
};

} // namespace Engine::Sound
