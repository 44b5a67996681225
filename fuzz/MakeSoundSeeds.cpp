// Writes the Ogg seeds of the sound_ogg target (run by hand:
// make_sound_seeds fuzz/corpus/sound_ogg): files of the engine's Ogg writer
// (libvorbisenc) over several pages, chained files of one rate and of two,
// and copies of the several-page file damaged the ways that must never
// reach the library's seek: a bad checksum, a lost page, a repeated page, a
// granule position going back, a cut page.
#include "engine/sound/SoundWriters.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Engine::Sound::EncodeOggVorbis;

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int16_t> Tone(int32_t channels, uint32_t frames)
{
    std::vector<int16_t> pcm(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(9000.0 * std::sin(double(i) * 0.07) + double(int(i * 7919 % 2001) - 1000));
    return pcm;
}

std::vector<uint8_t> Encode(int32_t rate, int32_t channels, uint32_t frames, int32_t serial, float quality = 0.0f)
{
    const std::vector<int16_t> pcm = Tone(channels, frames);
    return EncodeOggVorbis(rate, channels, pcm.data(), frames, quality, serial);
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<size_t> Pages(const std::vector<uint8_t>& file)
{
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0) {
        starts.push_back(at);
        size_t length = 27 + file[at + 26];
        for (size_t i = 0; i < file[at + 26]; ++i)
            length += file[at + 27 + i];
        at += length;
    }
    starts.push_back(at);
    return starts;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    const std::vector<uint8_t> pages = Encode(11025, 1, 44100, 11, 0.6f);
    Write(dir + "/pages.ogg", pages);
    Write(dir + "/chained.ogg", Join(Encode(8000, 2, 6000, 21), Encode(8000, 2, 9000, 22)));
    Write(dir + "/chained_rates.ogg", Join(Encode(8000, 1, 6000, 31), Encode(11025, 2, 6000, 32)));

    const std::vector<size_t> at = Pages(pages);
    const size_t n = at.size() - 1; // pages
    if (n < 5)
        return 1;
    const size_t last = at[n - 1], end = at[n], before = at[n - 2];
    std::vector<uint8_t> file = pages;
    file[(last + end) / 2] ^= 0x55;
    Write(dir + "/damaged_checksum.ogg", file);
    file.assign(pages.begin(), pages.begin() + long(before));
    file.insert(file.end(), pages.begin() + long(last), pages.end());
    Write(dir + "/damaged_lost_page.ogg", file);
    file.assign(pages.begin(), pages.begin() + long(end));
    file.insert(file.end(), pages.begin() + long(before), pages.begin() + long(last));
    Write(dir + "/damaged_repeated_page.ogg", file);
    file.assign(pages.begin(), pages.begin() + long(end - 9));
    Write(dir + "/damaged_cut_page.ogg", file);
    // A whole page that says the wrong thing: its checksum made right.
    file = pages;
    const int64_t back = 3;
    std::memcpy(&file[last + 6], &back, 8);
    std::memset(&file[last + 22], 0, 4);
    ogg_page page;
    page.header = &file[last];
    page.header_len = long(27 + file[last + 26]);
    page.body = &file[last] + page.header_len;
    page.body_len = long(end - last) - page.header_len;
    ogg_page_checksum_set(&page);
    Write(dir + "/damaged_granule_back.ogg", file);
    return 0;
}
