// The sprite-library part of the documents that embed one (tile maps and
// scene documents): the library, and the map from stored sprite ids to its
// sprites through which the document's references are resolved.
#pragma once

#include "engine/core/String.h"

#include <cstdint>
#include <map>

namespace SprSDK {

class CSprSprite;
class CSprSpriteLib;

// Presented with every stored sprite reference of a document; may change it.
class CSprSpriteVisitor
{
public:
    virtual ~CSprSpriteVisitor() = default;
    virtual void Visit(CSprSprite*& sprite) = 0;
};

class CSpriteLibDoc
{
public:
    CSpriteLibDoc() = default;
    virtual ~CSpriteLibDoc() = default;
    CSpriteLibDoc(const CSpriteLibDoc&) = delete;
    CSpriteLibDoc& operator=(const CSpriteLibDoc&) = delete;

    // Supplied by the derived document; the base writes one log line.
    virtual void ReportError(const char* text);
    // The derived documents present every stored sprite reference.
    virtual void VisitSprites(CSprSpriteVisitor& /*visitor*/) {}
    // Where a sprite is used, for error texts; empty in the base.
    virtual Engine::CString DescribeSpriteUse(CSprSprite* /*sprite*/) { return Engine::CString(); }

    // The stored id of a sprite; a sprite without one gets the next free id
    // (never 0, which stands for no sprite).
    uint32_t GetSpriteId(CSprSprite* sprite);
    CSprSprite* FindSprite(uint32_t id) const
    {
        auto it = m_spriteIds.find(id);
        return it == m_spriteIds.end() ? nullptr : it->second;
    }

    std::map<uint32_t, CSprSprite*> m_spriteIds;
    CSprSpriteLib* m_library = nullptr; // owned by the document's owner
    void* m_user = nullptr; // the engine object that owns the document
};

} // namespace SprSDK
