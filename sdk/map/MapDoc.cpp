/*
 * Loads and stores tile maps as one binary stream. CMapDoc drives the work: it handles the header
 * and view values, lets the attached sprite library handle its part, then hands the archive to the
 * layers in turn. The library has to come first, because a layer turns cell ids into sprite
 * pointers through the document while it reads. Reading and writing are separate branches that
 * must keep the same field order and version tests.
 */
#include "sdk/map/MapDoc.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "sdk/place/PlaceException.h"
#include "sdk/spr/SprSpriteLib.h"

#include <algorithm>
#include <cstring>

using Engine::CArchive;
using Engine::CString;

namespace MapSDK {

namespace {

// The smallest layer record: an empty name, eight i32 and a bool.
constexpr int64_t kMinLayerBytes = 1 + 4 * 4 + 4 * 4 + 4 + 1;

int64_t BytesLeft(CArchive& ar)
{
    Engine::CAbstractFile* stream = ar.GetFile();
    return stream ? std::max<int64_t>(0, int64_t(stream->GetSize()) - stream->Tell()) : 0;
}

// The archive's own short-read error, raised before a count read from the
// file is allowed to allocate anything: count items of itemBytes each (both
// not negative) must be left in the stream.
void RequireItems(CArchive& ar, int64_t count, int64_t itemBytes)
{
    const int64_t left = BytesLeft(ar);
    // Dividing avoids a product that could overflow: with 10 bytes left and items of 4, 10 / 4 is
    // 2, so a count of 3 is refused. itemBytes must not be 0.
    if (count > left / itemBytes) {
        const double wanted = double(count) * double(itemBytes);
        throw Engine::CException(Engine::FormatString(
            "Archive serialization error: Cannot read %.0f bytes, %lld readed", wanted, static_cast<long long>(left)));
    }
}

float FloatFromBits(int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int32_t BitsFromFloat(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// --- factory ------------------------------------------------------------------------------

CMapLayer* CMapFactory::CreateLayer(CMapDoc* document)
{
    return new CMapLayer(document);
}

void CMapFactory::DestroyLayer(CMapLayer* layer)
{
    delete layer;
}

void CMapFactory::ReportError(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("%s", text ? text : "");
}

// --- layer --------------------------------------------------------------------------------

void CMapLayer::VisitCustomValues(PlaceSDK::CCustomValuesVisitor& visitor)
{
    if (m_customValues)
        visitor.Visit(*m_customValues);
}

void CMapLayer::SetSize(int32_t columns, int32_t rows)
{
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    // assign drops the old cells even when the size stays the same. The factors are widened first,
    // since 65536 x 65536 does not fit an int32_t.
    m_cells.assign(size_t(m_columns) * size_t(m_rows), SMapCell());
}

void CMapLayer::Serialize(CArchive& ar, uint32_t version)
{
    const bool wideIds = version > 0x1010;
    if (ar.IsStoring()) {
        ar.WriteString(m_name);
        ar.WriteInt32(m_columns);
        ar.WriteInt32(m_rows);
        ar.WriteInt32(m_cellWidth);
        ar.WriteInt32(m_cellHeight);
        for (float value : m_values)
            ar.WriteInt32(BitsFromFloat(value));
        ar.WriteInt32(0);
        ar << m_flag;
        for (const SMapCell& cell : m_cells) {
            const uint32_t id = cell.sprite ? m_document->GetSpriteId(cell.sprite) : 0;
            // Without this test the cast below would cut 0x10000 down to 0, which reads back as an
            // empty cell.
            if (!wideIds && id > 0xFFFF)
                throw PlaceSDK::CPlaceException("CMapLayer::Serialize() : FAILED : sprite id %u does not fit version "
                                                "0x%x",
                                                id, version);
            if (wideIds)
                ar.WriteUInt32(id);
            else
                ar.WriteUInt16(uint16_t(id));
            ar.WriteByte(cell.value1);
            ar.WriteByte(cell.value2);
        }
        return;
    }
    m_name = ar.ReadString();
    // Both sizes stay in locals until they are checked, so m_columns and m_rows do not get out of
    // step with m_cells when the layer is refused.
    const int32_t columns = ar.ReadInt32();
    const int32_t rows = ar.ReadInt32();
    m_cellWidth = ar.ReadInt32();
    m_cellHeight = ar.ReadInt32();
    for (float& value : m_values)
        value = FloatFromBits(ar.ReadInt32());
    ar.ReadInt32();
    ar >> m_flag;
    if (columns < 0 || rows < 0)
        throw PlaceSDK::CPlaceException("CMapLayer::Serialize() : FAILED : layer '%s' has %d x %d cells",
                                        m_name.c_str(), int(columns), int(rows));
    // Rows of columns cells, checked one factor at a time: the product of
    // two counts from the file may not fit any integer.
    const int64_t cellBytes = wideIds ? 6 : 4;
    // A row of 3 cells with two-byte ids takes 3 * 4 = 12 bytes. With 0 columns the item size
    // would be 0 and RequireItems would divide by it; there are no cells to read then.
    if (columns != 0)
        RequireItems(ar, rows, int64_t(columns) * cellBytes);
    SetSize(columns, rows);
    for (SMapCell& cell : m_cells) {
        const uint32_t id = wideIds ? ar.ReadUInt32() : ar.ReadUInt16();
        cell.value1 = ar.ReadByte();
        cell.value2 = ar.ReadByte();
        cell.sprite = id != 0 ? m_document->FindSprite(id) : nullptr;
    }
}

// --- document -----------------------------------------------------------------------------

CMapDoc::~CMapDoc()
{
    // The factory must outlive the document, since the layers are handed back to it here.
    DestroyLayers();
}

void CMapDoc::ReportError(const char* text)
{
    if (m_factory)
        m_factory->ReportError(text);
}

void CMapDoc::VisitCustomValues(PlaceSDK::CCustomValuesVisitor& visitor)
{
    if (m_customValues)
        visitor.Visit(*m_customValues);
    for (CMapLayer* layer : m_layers)
        layer->VisitCustomValues(visitor);
}

// The layer belongs to the document and has no cells until SetSize is called. Names are not
// checked, so two layers may share one.
CMapLayer* CMapDoc::AddLayer(const CString& name)
{
    CMapLayer* layer = m_factory->CreateLayer(this);
    layer->m_name = name;
    m_layers.push_back(layer);
    return layer;
}

void CMapDoc::DestroyLayers()
{
    // The list is emptied before the first release, so a factory that looks at the document
    // meanwhile finds no dangling layers.
    std::vector<CMapLayer*> layers;
    layers.swap(m_layers);
    for (CMapLayer* layer : layers)
        m_factory->DestroyLayer(layer);
}

void CMapDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar);
}

void CMapDoc::Read(CArchive& ar)
{
    // The old layers go before the header is checked, so a refused file leaves the document
    // without them.
    DestroyLayers();
    const uint32_t magic = ar.ReadUInt32();
    const uint32_t version = ar.ReadUInt32();
    if (magic != kMagic || version > kVersion)
        throw PlaceSDK::CPlaceException();
    m_version = version;
    m_viewScale = FloatFromBits(ar.ReadInt32());
    ar >> m_viewFlag;
    m_viewColor1 = ar.ReadInt32();
    m_viewColor2 = ar.ReadInt32();
    ar >> m_gridFlag;
    m_gridColor1 = ar.ReadInt32();
    m_gridColor2 = ar.ReadInt32();
    m_gridColor3 = ar.ReadInt32();
    if (version >= 0x1012) {
        ar.ReadInt32();
        m_gridValue = ar.ReadInt32();
    }
    m_libraryVersion = version <= 0x1011 ? ar.ReadUInt32() : 0x1003;
    if (!m_library)
        throw PlaceSDK::CPlaceException("CMapDoc::Serialize() : FAILED : no sprite library");
    m_library->Serialize(ar, m_libraryVersion);
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw PlaceSDK::CPlaceException("CMapDoc::Serialize() : FAILED : %d layers", int(count));
    // A layer takes at least 38 bytes, so 100 bytes left allow no more than 100 / 38 = 2.
    RequireItems(ar, count, kMinLayerBytes);
    // With the room reserved, push_back below does not reallocate, so it cannot throw and lose a
    // layer that is not in the list yet.
    m_layers.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        CMapLayer* layer = m_factory->CreateLayer(this);
        // The layer is not in m_layers until it is read in full, so a failure has to release it
        // here; layers read before it stay in the document.
        try {
            layer->Serialize(ar, version);
        } catch (...) {
            m_factory->DestroyLayer(layer);
            throw;
        }
        m_layers.push_back(layer);
    }
}

void CMapDoc::Write(CArchive& ar)
{
    if (!m_library)
        throw PlaceSDK::CPlaceException("CMapDoc::Serialize() : FAILED : no sprite library");
    ar.WriteUInt32(kMagic);
    ar.WriteUInt32(m_version);
    ar.WriteInt32(BitsFromFloat(m_viewScale));
    ar << m_viewFlag;
    ar.WriteInt32(m_viewColor1);
    ar.WriteInt32(m_viewColor2);
    ar << m_gridFlag;
    ar.WriteInt32(m_gridColor1);
    ar.WriteInt32(m_gridColor2);
    ar.WriteInt32(m_gridColor3);
    if (m_version >= 0x1012) {
        ar.WriteInt32(0);
        ar.WriteInt32(m_gridValue);
    }
    // Must match what Read chooses for the same version, or the library would be written in one
    // layout and read in another.
    const uint32_t libraryVersion = m_version <= 0x1011 ? m_libraryVersion : 0x1003;
    if (m_version <= 0x1011)
        ar.WriteUInt32(libraryVersion);
    m_library->Serialize(ar, libraryVersion);
    ar.WriteInt32(int32_t(m_layers.size()));
    for (CMapLayer* layer : m_layers)
        layer->Serialize(ar, m_version);
}

} // namespace MapSDK
