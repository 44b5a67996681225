/*
 * Keeps the list of effect files a document uses and a table that maps each referenced emitter's
 * id to its name and file. Effect objects hold the emitters, and emitters and table rows point to
 * files by raw pointer, so a file is deleted only after the objects and the table have let go of
 * it. Writing rebuilds the table from the document's objects. Reading matches the file list to the
 * stored names first and then resolves the stored rows against it.
 */
#include "sdk/place/LumoLibrary.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceDoc.h"
#include "sdk/place/PlaceException.h"

#include <algorithm>
#include <map>
#include <set>

using Engine::CArchive;
using Engine::CException;
using Engine::CString;

namespace PlaceSDK {

CLumoLibrary::~CLumoLibrary()
{
    // As RemoveFirstFile until no file is left, in one pass over the
    // document and the list: a crafted file may list many thousands.
    std::set<CLumoFile*> files(m_files.begin(), m_files.end());
    if (m_pDoc) {
        CPlaceObjectIterator it(m_pDoc);
        while (it.Next()) {
            auto* effect = dynamic_cast<CPlaceLumoObject*>(it.Current());
            if (effect && effect->GetEmitter() && files.count(effect->GetEmitter()->m_pFile))
                effect->SetEmitter(nullptr);
        }
    }
    m_emitters.clear();
    std::vector<CLumoFile*> owned;
    // The list is emptied before the first delete, so a file's destructor that looks at the
    // library finds neither files nor emitter rows.
    owned.swap(m_files);
    for (CLumoFile* file : owned)
        delete file;
    // A document that outlives its library must not reach it afterwards.
    if (m_pDoc && m_pDoc->m_pEffectLibrary == this)
        m_pDoc->m_pEffectLibrary = nullptr;
}

CLumoFile* CLumoLibrary::CreateFile(const CString& /*name*/)
{
    return nullptr;
}

CLumoFile* CLumoLibrary::FindFile(const CString& name) const
{
    for (CLumoFile* file : m_files)
        if (file->m_name == name)
            return file;
    return nullptr;
}

CLumoFile* CLumoLibrary::AddFile(const CString& name)
{
    if (CLumoFile* existing = FindFile(name))
        return existing;
    // A null from CreateFile is passed on but not listed, so m_files gains no null entries here.
    CLumoFile* file = CreateFile(name);
    if (file)
        m_files.push_back(file);
    return file;
}

void CLumoLibrary::RemoveFile(CLumoFile* file)
{
    if (m_pDoc) {
        CPlaceObjectIterator it(m_pDoc);
        while (it.Next()) {
            auto* effect = dynamic_cast<CPlaceLumoObject*>(it.Current());
            if (effect && effect->GetEmitter() && effect->GetEmitter()->m_pFile == file)
                effect->SetEmitter(nullptr);
        }
    }
    for (auto entry = m_emitters.begin(); entry != m_emitters.end();)
        entry = entry->second.file == file ? m_emitters.erase(entry) : std::next(entry);
    // The file must be in the list, since erase needs a valid position.
    m_files.erase(std::find(m_files.begin(), m_files.end(), file));
    delete file;
}

void CLumoLibrary::RemoveFirstFile()
{
    if (!m_files.empty())
        RemoveFile(m_files.front());
}

void CLumoLibrary::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_emitters.clear();
        if (m_pDoc) {
            CPlaceObjectIterator it(m_pDoc);
            while (it.Next()) {
                auto* effect = dynamic_cast<CPlaceLumoObject*>(it.Current());
                if (effect && effect->GetEmitter()) {
                    CLumoEmitter* emitter = effect->GetEmitter();
                    // Objects whose emitters yield the same write id share one row, and the map
                    // writes rows in ascending id order.
                    m_emitters[m_pDoc->GetWriteId(emitter)] = SEmitterEntry{emitter->m_name, emitter->m_pFile};
                }
            }
        }
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(0);
        ar.WriteInt32(int32_t(m_emitters.size()));
        for (const auto& [id, entry] : m_emitters) {
            ar.WriteUInt32(id);
            ar.WriteString(entry.file ? entry.file->m_name : CString());
            ar.WriteString(entry.name);
        }
        // An empty nested chunk separates the rows from the file names; reading skips its content
        // by the size in its header.
        ar.BeginChunk(kInnerChunkId, kChunkVersion);
        ar.EndChunk();
        ar.WriteInt32(int32_t(m_files.size()));
        for (CLumoFile* file : m_files)
            ar.WriteString(file->m_name);
        ar.EndChunk();
        return;
    }

    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Invalid effect table chunk");
    ar.ReadInt32();
    struct SRead
    {
        uint32_t id;
        CString fileName;
        CString name;
    };
    // Rows come before the file names in the stream, so they are held here until the files they
    // name are known.
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 6);
    std::vector<SRead> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        SRead entry{ar.ReadUInt32(), CString(), CString()};
        entry.fileName = ar.ReadString();
        entry.name = ar.ReadString();
        entries.push_back(entry);
    }
    SkipBytes(ar, ar.ReadChunkHeader().size);
    const int32_t files = ar.ReadInt32();
    CheckCount(ar, files, 1);
    // Looked up by name, not by a walk of the list: a crafted file may list
    // many thousands of names.
    std::map<CString, CLumoFile*, Engine::SStringByteLess> byName;
    for (CLumoFile* file : m_files)
        byName.emplace(file->m_name, file);
    std::set<CLumoFile*> listed;
    for (int32_t i = 0; i < files; ++i) {
        const CString name = ar.ReadString();
        auto known = byName.find(name);
        CLumoFile* file = known != byName.end() ? known->second : nullptr;
        if (!file) {
            file = CreateFile(name);
            // A name without a file is passed over here; the read fails later only if a row refers
            // to it.
            if (!file)
                continue;
            m_files.push_back(file);
            byName.emplace(name, file);
        }
        listed.insert(file);
    }
    // Collected first because RemoveFile erases from m_files, which would break a loop over it.
    // With A and B in the list and B and C stored, C is appended, A is removed and B, C remain.
    std::vector<CLumoFile*> unlisted;
    for (CLumoFile* file : m_files)
        if (!listed.count(file))
            unlisted.push_back(file);
    for (CLumoFile* file : unlisted)
        RemoveFile(file);
    for (const SRead& entry : entries) {
        auto known = byName.find(entry.fileName);
        // byName still holds the names of files just removed, so the test against listed is what
        // refuses a row naming one of them.
        if (known == byName.end() || !listed.count(known->second))
            throw CException(Engine::FormatString("Unknown lumo filename '%s'", entry.fileName.c_str()));
        m_emitters[entry.id] = SEmitterEntry{entry.name, known->second};
    }
}

} // namespace PlaceSDK
