/*
 * Walks an Ogg file and words the first fault found in its Vorbis headers; an empty string means
 * that none was found, which is also the answer for data with no Vorbis stream. CheckFile feeds
 * the bytes to libogg, and CStreamWalk sorts the pages by stream and puts the packets together.
 * Each setup header goes through CheckSetup, where CSetupReader reads it bit by bit. If that finds
 * nothing, the library's own decoder set-up is tried on the stream's first such header.
 */
#include "engine/sound/VorbisHeaderCheck.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Engine::Sound {

namespace {

// The attribute lets the compiler check the arguments against the format; it has a declaration of
// its own because GCC refuses it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Longer text is cut to 255 characters, and vsnprintf still ends it with a zero.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// The format packs fields least significant bit first. A read past the end
// gives 0 and marks the reader, so loops driven by counts from the packet
// end at once.
class CBitReader
{
public:
    // The bytes are not copied, so the packet must outlive the reader.
    CBitReader(const uint8_t* data, size_t bytes) : m_data(data), m_bits(uint64_t(bytes) * 8) {}

    // Takes 0 to 32 bits, gathering them byte by byte. At bit 5, Read(10) takes the upper 3 bits
    // of that byte as value bits 0 to 2, then the lower 7 bits of the next byte as bits 3 to 9.
    // Read(0) gives 0 and moves nothing.
    uint32_t Read(int count)
    {
        // m_at never passes m_bits, so the subtraction cannot wrap. Once set, the overrun mark
        // stays, and every later read gives 0.
        if (m_overrun || uint64_t(count) > m_bits - m_at) {
            m_at = m_bits;
            m_overrun = true;
            return 0;
        }
        uint64_t value = 0;
        for (int got = 0; got < count;) {
            const int shift = int(m_at & 7);
            const int take = std::min(8 - shift, count - got);
            value |= uint64_t((m_data[m_at >> 3] >> shift) & ((1u << take) - 1)) << got;
            got += take;
            m_at += uint64_t(take);
        }
        return uint32_t(value);
    }

    void Skip(uint64_t bits)
    {
        // Compared with what is left rather than added first, so that a huge count cannot wrap the
        // position.
        if (bits > m_bits - m_at) {
            m_at = m_bits;
            m_overrun = true;
        } else {
            m_at += bits;
        }
    }

    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* m_data;
    uint64_t m_bits;
    uint64_t m_at = 0;
    bool m_overrun = false;
};

// The width needed to write value: 0 gives 0, 7 gives 3 and 8 gives 4.
int BitsFor(uint32_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// base^exponent, or limit + 1 as soon as it passes limit.
uint64_t PowerUpTo(uint64_t base, uint32_t exponent, uint64_t limit)
{
    uint64_t value = 1;
    for (uint32_t i = 0; i < exponent; ++i) {
        // Dividing before the multiplication keeps value from passing limit, so it cannot
        // overflow. For 3^4 with limit 50, value goes 1, 3, 9, 27; then 27 > 50 / 3 = 16, and 51
        // comes back.
        if (base != 0 && value > limit / base)
            return limit + 1;
        value *= base;
    }
    return value;
}

// The greatest r with r^dimensions <= entries (dimensions >= 1).
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions)
{
    // The floating-point root is only a guess that may be one off. For 125 entries and 3
    // dimensions it may come out as 4; the second loop then lifts it to 5, since 5^3 fits and 6^3
    // = 216 does not.
    auto root = uint64_t(std::floor(std::pow(double(entries), 1.0 / dimensions)));
    while (root > 0 && PowerUpTo(root, dimensions, entries) > entries)
        --root;
    while (PowerUpTo(root + 1, dimensions, entries) <= entries)
        ++root;
    return root;
}

// What the later parts of the header need to know of a codebook; its lengths and values are
// checked or skipped, not kept.
struct SBook
{
    uint32_t dimensions = 0;
    uint32_t entries = 0;
    // Set when the book carries vectors, which floors of type 0 and residue stages require.
    bool valueMapped = false;
};

// Reads one setup header in order; each part gives "" or the reason.
class CSetupReader
{
public:
    CSetupReader(const uint8_t* packet, size_t bytes, int channels) : m_in(packet, bytes), m_channels(channels) {}

    // Each part starts at the bit where the one before it ended, and later parts test their
    // indices against books and counts gathered earlier, so the order is fixed. The first reason
    // ends the reading.
    std::string Check()
    {
        m_in.Skip(7 * 8); // the packet type and "vorbis"
        std::string wrong = ReadCodebooks();
        if (wrong.empty())
            wrong = ReadTimes();
        if (wrong.empty())
            wrong = ReadFloors();
        if (wrong.empty())
            wrong = ReadResidues();
        if (wrong.empty())
            wrong = ReadMappings();
        if (wrong.empty())
            wrong = ReadModes();
        if (wrong.empty() && m_in.Read(1) != 1 && !m_in.Overrun())
            wrong = "it has no framing bit";
        if (m_in.Overrun())
            return "it ends early"; // what was read past the end is no reason
        return wrong;
    }

private:
    std::string ReadCodebooks()
    {
        // Counts in this header are mostly stored less one: 8 bits here stand for 1 to 256 books.
        const uint32_t count = m_in.Read(8) + 1;
        for (uint32_t i = 0; i < count && !m_in.Overrun(); ++i) {
            std::string wrong = ReadCodebook(i);
            if (!wrong.empty())
                return wrong;
        }
        return {};
    }

    std::string ReadCodebook(uint32_t index)
    {
        if (m_in.Read(24) != 0x564342)
            return Format("codebook %u has no sync pattern", index);
        SBook book;
        book.dimensions = m_in.Read(16);
        book.entries = m_in.Read(24);
        std::string wrong = ReadLengths(index, book.entries);
        if (!wrong.empty())
            return wrong;
        // A vector of no values: the library divides by the dimension or
        // loops on it.
        if (book.dimensions == 0)
            return Format("codebook %u has dimension 0", index);
        const uint32_t lookup = m_in.Read(4);
        if (lookup > 2)
            return Format("codebook %u has lookup type %u", index, lookup);
        if (lookup != 0) {
            m_in.Skip(64); // the minimum and the step
            const uint32_t bits = m_in.Read(4) + 1;
            m_in.Skip(1); // sequence flag
            // Type 1 stores one list of values shared by all dimensions, type 2 a value for every
            // dimension of every entry. For 81 entries of 4 dimensions that is 3 values (3^4 = 81)
            // against 324. The product is taken in 64 bits because 24-bit by 16-bit factors can
            // pass 32.
            const uint64_t values =
                lookup == 1 ? Lookup1Values(book.entries, book.dimensions) : uint64_t(book.entries) * book.dimensions;
            m_in.Skip(values * bits);
        }
        book.valueMapped = lookup != 0;
        // Books are added in packet order, so a book's place in the vector is the number other
        // parts use for it.
        m_books.push_back(book);
        return {};
    }

    // Codeword lengths must fill the code space exactly, as a Huffman tree
    // does (its decoder set-up fails otherwise); one used entry alone needs
    // no tree (the library takes it whatever its length), and a book with
    // none decodes nothing.
    std::string ReadLengths(uint32_t index, uint32_t entries)
    {
        const uint64_t whole = uint64_t(1) << 32; // the code space in units of 2^-32
        uint64_t filled = 0;
        uint32_t used = 0;
        // A codeword of length n covers 2^(32 - n) units. Lengths 1, 2 and 2 give 2^31 + 2^30 +
        // 2^30, exactly the whole; 1 and 2 alone leave a quarter free. The length must be 1 to 32
        // for the shift to hold.
        auto add = [&](uint32_t length, uint32_t count) {
            filled += uint64_t(count) << (32 - length);
            used += count;
        };
        if (m_in.Read(1) == 0) { // one length an entry, or a flag and a length
            const bool sparse = m_in.Read(1) != 0;
            for (uint32_t entry = 0; entry < entries && !m_in.Overrun(); ++entry)
                if (!sparse || m_in.Read(1) != 0)
                    add(m_in.Read(5) + 1, 1);
        } else { // runs of entries of lengths growing by one
            uint32_t length = m_in.Read(5) + 1;
            // At least one entry is left inside the loop, so each pass reads one bit or more, and
            // a row of empty runs ends at the latest with the packet.
            for (uint32_t entry = 0; entry < entries && !m_in.Overrun(); ++length) {
                // The field is just wide enough for the entries left, but can hold more: with 6
                // left it has 3 bits and may say 7, hence the test below.
                const uint32_t run = m_in.Read(BitsFor(entries - entry));
                if (run > entries - entry)
                    return Format("codebook %u's ordered lengths run past its %u entries", index, entries);
                if (run != 0 && length > 32)
                    return Format("codebook %u has codewords longer than 32 bits", index);
                if (run != 0)
                    add(length, run);
                entry += run;
            }
        }
        // After an overrun the sums mean nothing; Check reports the early end instead.
        if (m_in.Overrun() || used <= 1 || filled == whole)
            return {};
        return Format("codebook %u's codeword lengths %s the code space", index,
                      filled > whole ? "overfill" : "leave part of");
    }

    // These entries carry no settings, and only type 0 is accepted. The loop needs no overrun
    // test: it runs 64 times at most, and the zeros read past the end pass.
    std::string ReadTimes()
    {
        const uint32_t count = m_in.Read(6) + 1;
        for (uint32_t i = 0; i < count; ++i)
            if (const uint32_t type = m_in.Read(16); type != 0)
                return Format("time-domain transform %u has type %u", i, type);
        return {};
    }

    // Tests a codebook number before anything uses it; "" means it is good. valueMapped tells that
    // the user needs vectors and not just entry numbers.
    std::string BookIndex(const char* user, uint32_t part, uint32_t book, bool valueMapped)
    {
        if (book >= m_books.size())
            return Format("%s %u names codebook %u of %zu", user, part, book, m_books.size());
        if (valueMapped && !m_books[book].valueMapped)
            return Format("%s %u reads vectors with codebook %u, which has no value mapping", user, part, book);
        return {};
    }

    std::string ReadFloors()
    {
        // Kept for ReadMapping, which tests its floor numbers against it.
        m_floors = m_in.Read(6) + 1;
        for (uint32_t i = 0; i < m_floors && !m_in.Overrun(); ++i) {
            const uint32_t type = m_in.Read(16);
            std::string wrong = type == 0 ? ReadFloor0(i)
                : type == 1               ? ReadFloor1(i)
                                          : Format("floor %u has type %u", i, type);
            if (!wrong.empty())
                return wrong;
        }
        return {};
    }

    std::string ReadFloor0(uint32_t index)
    {
        // Each initialiser is complete before the next begins, so the fields are read in packet
        // order. As arguments of one call, the reads could run in any order.
        const uint32_t order = m_in.Read(8), rate = m_in.Read(16), barkMapSize = m_in.Read(16);
        m_in.Skip(6 + 8); // amplitude bits and offset
        if (order == 0 || rate == 0 || barkMapSize == 0)
            return Format("floor %u has an order, rate or bark map size of 0", index);
        const uint32_t books = m_in.Read(4) + 1;
        for (uint32_t i = 0; i < books; ++i)
            if (std::string wrong = BookIndex("floor", index, m_in.Read(8), true); !wrong.empty())
                return wrong;
        return {};
    }

    std::string ReadFloor1(uint32_t index)
    {
        const uint32_t partitions = m_in.Read(5);
        std::vector<uint32_t> partitionClass(partitions);
        for (uint32_t& c : partitionClass)
            c = m_in.Read(4);
        // The packet describes every class up to the highest one named, used or not: partitions of
        // classes 0, 2 and 1 are followed by 3 descriptions. Without partitions there is no
        // greatest element to read, hence the separate 0.
        const uint32_t classes =
            partitions == 0 ? 0 : *std::max_element(partitionClass.begin(), partitionClass.end()) + 1;
        std::vector<uint32_t> classDimensions(classes);
        for (uint32_t c = 0; c < classes; ++c) {
            classDimensions[c] = m_in.Read(3) + 1;
            // This is a power of two: 0 to 3 stand for 1, 2, 4 or 8 book numbers below. The extra
            // book that picks among them is stored only when there is a choice.
            const uint32_t subclasses = m_in.Read(2);
            if (subclasses != 0)
                if (std::string wrong = BookIndex("floor", index, m_in.Read(8), false); !wrong.empty())
                    return wrong;
            for (uint32_t j = 0; j < (1u << subclasses); ++j)
                if (const uint32_t book = m_in.Read(8); book != 0) // 0: no book
                    if (std::string wrong = BookIndex("floor", index, book - 1, false); !wrong.empty())
                        return wrong;
        }
        m_in.Skip(2); // multiplier
        const uint32_t rangeBits = m_in.Read(4);
        // The two end points are implied, not stored. With 7 range bits they are 0 and 128, and
        // stored points lie in 0 to 127, so a stored 0 already repeats a position.
        std::vector<uint32_t> xs = {0, 1u << rangeBits};
        for (uint32_t p = 0; p < partitions; ++p)
            for (uint32_t d = 0; d < classDimensions[partitionClass[p]]; ++d)
                xs.push_back(m_in.Read(int(rangeBits)));
        if (xs.size() > 65)
            return Format("floor %u has %zu points, more than 65", index, xs.size());
        // Sorting brings equal positions next to each other, where adjacent_find can see them.
        std::sort(xs.begin(), xs.end());
        if (std::adjacent_find(xs.begin(), xs.end()) != xs.end())
            return Format("floor %u has two points at one position", index);
        return {};
    }

    std::string ReadResidues()
    {
        m_residues = m_in.Read(6) + 1;
        for (uint32_t i = 0; i < m_residues && !m_in.Overrun(); ++i)
            if (std::string wrong = ReadResidue(i); !wrong.empty())
                return wrong;
        return {};
    }

    std::string ReadResidue(uint32_t index)
    {
        if (const uint32_t type = m_in.Read(16); type > 2)
            return Format("residue %u has type %u", index, type);
        m_in.Skip(24 + 24 + 24); // begin, end, partition size
        const uint32_t classifications = m_in.Read(6) + 1;
        const uint32_t classBook = m_in.Read(8);
        // Must pass before m_books is indexed with this number.
        if (std::string wrong = BookIndex("residue", index, classBook, false); !wrong.empty())
            return wrong;
        // Each class word holds one classification a dimension.
        const SBook& book = m_books[classBook];
        // Every combination must have an entry: 4 classifications in a book of dimension 3 need
        // 4^3 = 64, so 50 entries are refused.
        if (PowerUpTo(classifications, book.dimensions, book.entries) > book.entries)
            return Format("residue %u's %u classifications to the power %u of classbook %u's dimension pass its %u "
                          "entries",
                          index, classifications, book.dimensions, classBook, book.entries);
        // One bit a stage: 3 low bits, then a flag and, if it is set, 5 high bits. Low bits 5 with
        // high bits 1 give 5 + 8 = 13, which is stages 0, 2 and 3.
        std::vector<uint32_t> cascade(classifications);
        for (uint32_t& stages : cascade) {
            stages = m_in.Read(3);
            if (m_in.Read(1) != 0)
                stages |= m_in.Read(5) << 3;
        }
        // The packet holds all stage masks first and the book numbers after them, so this cannot
        // be merged with the loop above. Only a set bit has a book number to read.
        for (uint32_t stages : cascade)
            for (int stage = 0; stage < 8; ++stage)
                if ((stages >> stage & 1) != 0)
                    if (std::string wrong = BookIndex("residue", index, m_in.Read(8), true); !wrong.empty())
                        return wrong;
        return {};
    }

    std::string ReadMappings()
    {
        // Kept for ReadModes, which tests its mapping numbers against it.
        m_mappings = m_in.Read(6) + 1;
        for (uint32_t i = 0; i < m_mappings && !m_in.Overrun(); ++i)
            if (std::string wrong = ReadMapping(i); !wrong.empty())
                return wrong;
        return {};
    }

    std::string ReadMapping(uint32_t index)
    {
        if (const uint32_t type = m_in.Read(16); type != 0)
            return Format("mapping %u has type %u", index, type);
        const uint32_t submaps = m_in.Read(1) != 0 ? m_in.Read(4) + 1 : 1;
        if (m_in.Read(1) != 0) {
            const uint32_t steps = m_in.Read(8) + 1;
            // For 6 channels this is 3 bits, which can also name 6 and 7, so the range is tested
            // below. For one channel it is 0 bits: both reads give 0, and the equality test
            // refuses the coupling.
            const int bits = BitsFor(uint32_t(m_channels - 1));
            for (uint32_t i = 0; i < steps; ++i) {
                const uint32_t magnitude = m_in.Read(bits), angle = m_in.Read(bits);
                if (magnitude == angle || magnitude >= uint32_t(m_channels) || angle >= uint32_t(m_channels))
                    return Format("mapping %u couples channel %u with channel %u of %d", index, magnitude, angle,
                                  m_channels);
            }
        }
        if (m_in.Read(2) != 0)
            return Format("mapping %u has its reserved field set", index);
        // With a single submap the packet stores no channel assignments; reading them anyway would
        // shift every later field.
        if (submaps > 1)
            for (int channel = 0; channel < m_channels; ++channel)
                if (const uint32_t submap = m_in.Read(4); submap >= submaps)
                    return Format("mapping %u sends channel %d to submap %u of %u", index, channel, submap, submaps);
        for (uint32_t i = 0; i < submaps; ++i) {
            m_in.Skip(8); // unused time configuration
            // Both numbers are tested against the counts that ReadFloors and ReadResidues left, so
            // those parts must be read first.
            const uint32_t floor = m_in.Read(8), residue = m_in.Read(8);
            if (floor >= m_floors || residue >= m_residues)
                return Format("mapping %u's submap %u names floor %u of %u and residue %u of %u", index, i, floor,
                              m_floors, residue, m_residues);
        }
        return {};
    }

    // The last list of the header. Each mode picks a mapping, which is why the mappings have to be
    // counted by now.
    std::string ReadModes()
    {
        const uint32_t count = m_in.Read(6) + 1;
        for (uint32_t i = 0; i < count && !m_in.Overrun(); ++i) {
            m_in.Skip(1); // block flag
            const uint32_t window = m_in.Read(16), transform = m_in.Read(16), mapping = m_in.Read(8);
            // Types 0 and 1 both decode as type 0 in the library.
            if (window > 1 || transform > 1)
                return Format("mode %u has window type %u and transform type %u", i, window, transform);
            if (mapping >= m_mappings)
                return Format("mode %u names mapping %u of %u", i, mapping, m_mappings);
        }
        return {};
    }

    CBitReader m_in;
    // At least 1, as CheckSetup demands; channel numbers in mappings are tested against it.
    int m_channels;
    std::vector<SBook> m_books;
    uint32_t m_floors = 0;
    uint32_t m_residues = 0;
    uint32_t m_mappings = 0;
};

// The types used here are 1 for identification, 3 for comments and 5 for setup. The length test
// comes first so that short packets are not read past their end.
bool IsHeader(const ogg_packet& packet, uint8_t type)
{
    return packet.bytes >= 7 && packet.packet[0] == type && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// The first Vorbis stream of a link is the one the library plays; a few
// more are checked all the same, and a link of more is refused.
constexpr size_t kMaxVorbisStreamsInALink = 8;

// Owns a libogg stream state. Copying is barred because two copies would free the same buffers.
struct SStream
{
    SStream() { ogg_stream_init(&state, 0); }
    ~SStream() { ogg_stream_clear(&state); }
    SStream(const SStream&) = delete;
    SStream& operator=(const SStream&) = delete;

    ogg_stream_state state;
    // Stays 0 until an identification header has been seen.
    int channels = 0;
    // Copies of the first two headers: libogg reuses a packet's memory as more pages come in, and
    // the decoder trial needs both later.
    std::vector<unsigned char> id, comment;
    bool setUp = false; // its first setup header went through the library's decoder set-up
};

// The library's decoder started on the stream's headers: what its file
// reader does at the first read, without looking at the result.
bool DoesDecoderStart(const SStream& stream, const ogg_packet& setup)
{
    if (stream.comment.empty())
        return true; // the library refuses the stream itself
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // The packet only points at the stored bytes; the cast is there because the C structure has no
    // const pointer. The library accepts an identification header only with the beginning mark
    // set, so number 0 gets it.
    auto header = [](const std::vector<unsigned char>& bytes, long number) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(bytes.data());
        packet.bytes = long(bytes.size());
        packet.b_o_s = number == 0;
        packet.packetno = number;
        return packet;
    };
    ogg_packet id = header(stream.id, 0), text = header(stream.comment, 1), third = setup;
    third.packetno = 2;
    // Stays true when the library turns down one of the headers; only a set-up that fails after
    // three accepted headers counts against the stream.
    bool starts = true;
    if (vorbis_synthesis_headerin(&info, &comment, &id) == 0 &&
        vorbis_synthesis_headerin(&info, &comment, &text) == 0 &&
        vorbis_synthesis_headerin(&info, &comment, &third) == 0) {
        vorbis_dsp_state dsp;
        starts = vorbis_synthesis_init(&dsp, &info) == 0;
        // The decoder state points to info, so it is cleared before info is.
        vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return starts;
}

// The page walk of CheckFile: the current link's Vorbis streams by serial.
class CStreamWalk
{
public:
    // Beginning pages open the streams of a link, and the first one after other pages starts the
    // next link. With beginnings A and B, data, then beginning C, A and B belong to link 0 and C
    // to link 1. The old streams are dropped there, as a new link has its own headers.
    std::string Page(ogg_page& page)
    {
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page)) {
            if (m_inBody) {
                m_streams.clear();
                m_inBody = false;
                ++m_link;
            }
            return Begin(page, serial);
        }
        m_inBody = true;
        auto found = m_streams.find(serial);
        // A serial not in the map belongs to a stream that Begin did not take up, so its pages are
        // passed over.
        return found == m_streams.end() ? std::string() : Packets(*found->second, page);
    }

private:
    std::string Begin(ogg_page& page, int serial)
    {
        // A beginning page holds the identification header alone.
        const bool vorbis = page.body_len >= 7 && page.body[0] == 1 && std::memcmp(page.body + 1, "vorbis", 6) == 0;
        // A serial that begins again replaces the earlier stream, and is removed before the count
        // below so that it is not counted twice.
        m_streams.erase(serial);
        if (!vorbis)
            return {};
        if (m_streams.size() >= kMaxVorbisStreamsInALink)
            return Format("link %d holds more than %zu Vorbis streams", m_link, kMaxVorbisStreamsInALink);
        auto stream = std::make_unique<SStream>();
        // The state was made with serial 0, and libogg refuses pages whose serial differs from the
        // state's.
        ogg_stream_reset_serialno(&stream->state, serial);
        SStream& added = *(m_streams[serial] = std::move(stream));
        return Packets(added, page);
    }

    std::string Packets(SStream& stream, ogg_page& page)
    {
        ogg_stream_pagein(&stream.state, &page);
        ogg_packet packet;
        // libogg gives 1 for a packet, 0 when it needs another page and a negative number for a
        // gap. A header spread over several pages stays in the state until its last page arrives.
        for (int got; (got = ogg_stream_packetout(&stream.state, &packet)) != 0;) {
            if (got < 0)
                continue; // a lost page: the library skips the gap too
            if (IsHeader(packet, 1) && stream.id.empty()) {
                stream.id.assign(packet.packet, packet.packet + packet.bytes);
                // The channel count is byte 11, after 7 bytes of type and name and 4 of version. A
                // shorter header leaves 0, which the setup branch refuses.
                stream.channels = packet.bytes > 11 ? packet.packet[11] : 0;
            } else if (IsHeader(packet, 3) && stream.comment.empty()) {
                stream.comment.assign(packet.packet, packet.packet + packet.bytes);
            } else if (IsHeader(packet, 5)) {
                // Also catches a setup header that comes before any identification header.
                if (stream.channels == 0)
                    return Format("link %d's Vorbis stream has no channels", m_link);
                std::string wrong =
                    CVorbisHeaderCheck::CheckSetup(packet.packet, size_t(packet.bytes), stream.channels);
                if (!wrong.empty())
                    return Format("link %d's setup header: %s", m_link, wrong.c_str());
                // The library sets up on the first only; later ones are checked
                // above all the same, as they cost little.
                if (!stream.setUp && !DoesDecoderStart(stream, packet))
                    return Format("link %d's headers do not start the decoder", m_link);
                stream.setUp = true;
            }
        }
        return {};
    }

    std::map<int, std::unique_ptr<SStream>> m_streams;
    // True once the current link has had a page that is not a beginning page.
    bool m_inBody = false;
    // Counted from 0 and used only in the messages.
    int m_link = 0;
};

} // namespace

std::string CVorbisHeaderCheck::CheckSetup(const uint8_t* packet, size_t bytes, int channels)
{
    // The opening seven bytes are only counted here, not compared; Packets has already tested them
    // with IsHeader.
    if (packet == nullptr || bytes < 7 || channels < 1)
        return "it is no setup header";
    return CSetupReader(packet, bytes, channels).Check();
}

std::string CVorbisHeaderCheck::CheckFile(const uint8_t* data, size_t size)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    CStreamWalk walk;
    std::string wrong;
    // Fed in pieces, as the library reads the file.
    constexpr size_t kPiece = 65536;
    for (size_t at = 0; wrong.empty() && at < size;) {
        // A file of 150000 bytes goes in as 65536, 65536 and 18928.
        const size_t piece = std::min(kPiece, size - at);
        char* buffer = ogg_sync_buffer(&sync, long(piece));
        if (buffer == nullptr)
            break;
        std::memcpy(buffer, data + at, piece);
        ogg_sync_wrote(&sync, long(piece));
        at += piece;
        ogg_page page;
        // The page points into the sync buffer, so all pages are used up before the next piece is
        // added. A negative result means that libogg skipped bytes to find a page, and the search
        // goes on.
        for (int got; wrong.empty() && (got = ogg_sync_pageout(&sync, &page)) != 0;)
            if (got > 0)
                wrong = walk.Page(page);
    }
    ogg_sync_clear(&sync);
    return wrong;
}

} // namespace Engine::Sound
