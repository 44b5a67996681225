/*
 * Builds the geometry of a mesh object from one of three sources: a waving grid, a stored mesh or
 * a weighted blend of shapes. Apply overwrites the owner's vertices, indices and texture pointer,
 * so direct changes to these are lost at the next call. Serialize keeps each modifier in a chunk
 * of its own and, on loading, refuses meshes that 16-bit indices cannot address. The rebuild
 * methods link a new animated object below that of the owner, so the owner's must exist first.
 */
#include "sdk/place/MeshModifiers.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Matrix.h"
#include "sdk/anim/SprAnimFrame.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/anim/SprFrame.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceDoc.h"
#include "sdk/place/PlaceException.h"
#include "sdk/spr/SprSpriteLib.h"

#include <algorithm>
#include <cmath>

using Engine::CArchive;
using Engine::CException;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CVector3;

namespace PlaceSDK {

namespace {

// Sent up the dependents of an animated owner when a member arrives or goes.
constexpr int kMessageMemberAdded = 19;
constexpr int kMessageDropping = 18;

// Inserts member at the front of owner's references (unless it is there)
// and tells owner's dependents that a member arrived.
void LinkMember(Engine::Scene::CAnimatable* owner, const CPlaceAnimatableTarget::AnimatablePtr& member)
{
    // A missing owner or member is no error: nothing is linked and no message goes out.
    if (!owner || !member.IsValid())
        return;
    // A member that is already linked returns before the message, so a repeated call changes
    // nothing.
    for (int i = 0; i < owner->GetReferenceCount(); ++i)
        if (owner->GetReference(i).Get() == member.Get())
            return;
    owner->AddReference(Engine::Scene::CReferenceTarget::Ptr(member.Get()), 0);
    owner->NotifyDependents(kMessageMemberAdded, true);
}

void CheckVertexCount(int32_t count)
{
    // A count of exactly 65536 passes, because its highest index is 65535, the largest uint16_t.
    if (count > CPlaceBaseModifier::kMaxVertices)
        throw CPlaceException("A mesh of %d vertices cannot be indexed in 16 bits", int(count));
}

void ReadIndices(CArchive& ar, std::vector<uint16_t>& indices, int32_t vertexCount)
{
    const int32_t count = ar.ReadInt32();
    // The count comes from the archive, so it is checked before it sizes the vector; 2 is the
    // bytes one index takes.
    CheckCount(ar, count, 2);
    indices.resize(size_t(count));
    for (uint16_t& index : indices) {
        index = ar.ReadUInt16();
        // Checked here because Apply copies the indices without looking at them. With 4 vertices,
        // index 3 passes and 4 throws; with none, only an empty list gets through.
        if (int32_t(index) >= vertexCount)
            throw CPlaceException("Mesh index %d is beyond the %d vertices", int(index), int(vertexCount));
    }
}

void WriteIndices(CArchive& ar, const std::vector<uint16_t>& indices)
{
    ar.WriteInt32(int32_t(indices.size()));
    for (uint16_t index : indices)
        ar.WriteUInt16(index);
}

} // namespace

// --- base ---------------------------------------------------------------------------------

void CPlaceBaseModifier::RebuildAnimatable()
{
    // Without a live object on the owner nothing is made, and an object already held stays.
    AnimatablePtr owner = m_pOwner->GetAnimatable();
    if (!owner.IsValid())
        return;
    // Fills m_animatable through the virtual CreateAnimatable, so it must come before the link
    // that passes m_animatable on.
    CPlaceAnimatableTarget::RebuildAnimatable();
    // If the owner has no sub-animation of this name, the new object is held by the modifier but
    // not linked.
    const int list = owner->IndexOfSubAnimName("ModifierList");
    if (list >= 0)
        LinkMember(owner->GetSubAnim(list).Get(), m_animatable);
}

void CPlaceBaseModifier::ApplyTexture(SprSDK::CSprSprite* sprite, float rect[4]) const
{
    rect[0] = rect[1] = 0.0f;
    rect[2] = rect[3] = 1.0f;
    // Cleared first, so that a sprite without a usable frame leaves no texture from an earlier
    // call.
    m_pOwner->m_pTexture = nullptr;
    const AnimSDK::CSprAnimation* animation = sprite ? sprite->m_animation : nullptr;
    if (!animation || animation->m_frames.empty() || animation->m_frames[0]->m_pieces.empty())
        return;
    const CSprFrame& piece = animation->m_frames[0]->m_pieces[0];
    piece.GetTextureCoords(rect);
    // The owner gets the address of the piece inside the animation, not a copy of it.
    m_pOwner->m_pTexture = &piece;
}

SprSDK::CSprSprite* CPlaceBaseModifier::ReadSprite(CArchive& ar) const
{
    // Key 0 stands for no sprite, as WriteSprite stores it, and is not looked up in the document.
    const uint32_t key = ar.ReadUInt32();
    return key != 0 ? m_pOwner->GetDocument()->FindSprite(key) : nullptr;
}

void CPlaceBaseModifier::WriteSprite(CArchive& ar, SprSDK::CSprSprite* sprite) const
{
    ar.WriteUInt32(sprite ? m_pOwner->GetDocument()->GetSpriteId(sprite) : 0u);
}

// --- hotel flag ---------------------------------------------------------------------------

void CPlaceMeshHotelFlagModifier::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceMeshHotelFlagModifier::CreateAnimatable()
{
    return CreateAnimatableByName("CAniMeshHotelFlagModifier");
}

void CPlaceMeshHotelFlagModifier::Serialize(CArchive& ar, uint32_t /*documentVersion*/)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        WriteSprite(ar, m_pSprite);
        ar.WriteInt32(m_segments.x);
        ar.WriteInt32(m_segments.y);
        ar.WriteFloat(m_xAngle);
        ar.WriteFloat(m_yAngle);
        ar.WriteFloat(m_size.x);
        ar.WriteFloat(m_size.y);
        ar.WriteFloat(m_start.x);
        ar.WriteFloat(m_start.y);
        ar.WriteFloat(m_waveAmp);
        ar.WriteFloat(m_waveDir.x);
        ar.WriteFloat(m_waveDir.y);
        // One bit per fixed edge, in the order the loading branch tests them: left and top
        // together give 1 + 4 = 5.
        ar.WriteUInt32((m_fixLeft ? 1u : 0u) | (m_fixRight ? 2u : 0u) | (m_fixTop ? 4u : 0u) | (m_fixBottom ? 8u : 0u));
        ar.WriteFloat(m_speed);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CException("Can't read modifier chunk");
    m_pSprite = ReadSprite(ar);
    m_segments.x = ar.ReadInt32();
    m_segments.y = ar.ReadInt32();
    // 64-bit maths keeps the product below from overflowing for any two int counts. 255 x 255
    // segments give 256 * 256 = 65536 vertices and pass; 255 x 256 give 65792 and throw.
    const int64_t columns = std::max(m_segments.x, 0), rows = std::max(m_segments.y, 0);
    if ((columns + 1) * (rows + 1) > kMaxVertices)
        throw CPlaceException("A hotel flag of %d x %d segments has too many vertices", int(m_segments.x),
                              int(m_segments.y));
    m_xAngle = ar.ReadFloat();
    m_yAngle = ar.ReadFloat();
    m_size.x = ar.ReadFloat();
    m_size.y = ar.ReadFloat();
    m_start.x = ar.ReadFloat();
    m_start.y = ar.ReadFloat();
    // Chunks below version 257 end after the start point, and 258 added the speed. Fields that a
    // chunk lacks keep the values the modifier already has, which on a new one are the defaults.
    if (header.version >= 257) {
        m_waveAmp = ar.ReadFloat();
        m_waveDir.x = ar.ReadFloat();
        m_waveDir.y = ar.ReadFloat();
        const uint32_t edges = ar.ReadUInt32();
        m_fixLeft = (edges & 1) != 0;
        m_fixRight = (edges & 2) != 0;
        m_fixTop = (edges & 4) != 0;
        m_fixBottom = (edges & 8) != 0;
    }
    if (header.version >= 258)
        m_speed = ar.ReadFloat();
}

// Works in two passes: first a flat grid with its indices, then every vertex is displaced by the
// sine and projected. The grid must be laid out again on each call, because the second pass
// overwrites the flat positions it starts from.
void CPlaceMeshHotelFlagModifier::Apply(double time)
{
    float rect[4];
    ApplyTexture(m_pSprite, rect);
    CPlaceMeshObject& mesh = *m_pOwner;
    // Negative segment counts count as none.
    const int columns = std::max(m_segments.x, 0), rows = std::max(m_segments.y, 0);
    const int64_t vertexCount = (int64_t(columns) + 1) * (int64_t(rows) + 1);
    // SetSegments takes any value, so the limit is tested again here; too large a grid leaves the
    // owner with an empty mesh instead of throwing.
    if (vertexCount > kMaxVertices) {
        mesh.m_vertices.clear();
        mesh.m_indices.clear();
        return;
    }
    mesh.m_vertices.resize(size_t(vertexCount));
    // Two triangles of three indices per cell: the default 10 x 10 grid has 121 vertices and 600
    // indices.
    mesh.m_indices.resize(size_t(columns) * size_t(rows) * 6);

    // The steps between neighbouring vertices. A direction without segments has one line of
    // vertices and no cells, so its step is 0 and the division by zero is avoided.
    const float dx = columns > 0 ? m_size.x / float(columns) : 0.0f;
    const float dy = rows > 0 ? m_size.y / float(rows) : 0.0f;
    const float du = columns > 0 ? (rect[2] - rect[0]) / float(columns) : 0.0f;
    const float dv = rows > 0 ? (rect[3] - rect[1]) / float(rows) : 0.0f;
    SPlaceMeshVertex* vertex = mesh.m_vertices.data();
    float y = m_start.y, v = rect[1];
    for (int r = 0; r <= rows; ++r, y += dy, v += dv) {
        float x = m_start.x, u = rect[0];
        for (int c = 0; c <= columns; ++c, x += dx, u += du, ++vertex) {
            vertex->x = x;
            vertex->y = y;
            vertex->z = 0.0f;
            vertex->w = 1.0f;
            vertex->color = 0xFFFFFFFFu;
            vertex->u = u;
            vertex->v = v;
        }
    }
    uint16_t* index = mesh.m_indices.data();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // a is the upper left corner of the cell in grid order and b the one a row further.
            // With 2 columns the first cell has a = 0 and b = 3, which gives the triangles 0, 4, 3
            // and 0, 1, 4.
            const uint16_t a = uint16_t(r * (columns + 1) + c);
            const uint16_t b = uint16_t(a + columns + 1);
            const uint16_t triangles[6] = {a, uint16_t(b + 1), b, a, uint16_t(a + 1), uint16_t(b + 1)};
            index = std::copy(triangles, triangles + 6, index);
        }
    }

    CMatrix iso;
    // Takes (x, y, z) to (x - y, (x + y) / 2 - z, 0): a step of 1 in x moves a point by (1, 0.5),
    // a step of 1 in z by (0, -1).
    const float isoRows[3][4] = {{1.0f, -1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    std::copy(&isoRows[0][0], &isoRows[0][0] + 12, &iso.m[0][0]);
    const CMatrix shape =
        CMatrix::Multiply(iso, CMatrix::Multiply(CMatrix::RotationX(m_xAngle), CMatrix::RotationY(m_yAngle)));
    // Used only to find where on the wave a vertex lies. It has the transforms of the mesh but not
    // the two angles, so moving the mesh shifts the pattern while turning the flag by its angles
    // does not.
    const CMatrix phase = CMatrix::Multiply(CMatrix::Multiply(mesh.GetWorldTransform(), mesh.GetLocalTransform()), iso);
    // The wave repeats after 2 * pi / speed seconds, about 6.28 at the default speed of 1.
    const float timePhase = float(double(m_speed) * time);
    for (SPlaceMeshVertex& p : mesh.m_vertices) {
        // Copies, since p.x is overwritten before p.y and p.z are worked out from the same flat
        // point.
        const float px = p.x, py = p.y;
        const float sceneX = phase.m[0][0] * px + phase.m[0][1] * py + phase.m[0][3];
        const float sceneY = phase.m[1][0] * px + phase.m[1][1] * py + phase.m[1][3];
        float amplitude = m_waveAmp;
        // Each fixed edge multiplies in a distance, so the factors combine. With start 0, size 1
        // and the default amplitude of 0.03, a fixed top gives 0 at py = 0, 0.015 at 0.5 and 0.03
        // at 1; fixing the left edge too halves these at px = 0.5. The distances are in mesh
        // units, so a larger size also means a larger wave.
        if (m_fixTop)
            amplitude *= py;
        if (m_fixLeft)
            amplitude *= px;
        if (m_fixRight)
            amplitude *= m_size.x - px;
        if (m_fixBottom)
            amplitude *= m_size.y - py;
        // The flat grid lies at z = 0, so d stands in for z and goes through the third column of
        // shape below: the cloth moves at right angles to its own plane before it is turned and
        // projected.
        const float d = amplitude * std::sin(sceneX * m_waveDir.x + sceneY * m_waveDir.y + timePhase);
        p.x = shape.m[0][0] * px + shape.m[0][1] * py + shape.m[0][2] * d + shape.m[0][3];
        p.y = shape.m[1][0] * px + shape.m[1][1] * py + shape.m[1][2] * d + shape.m[1][3];
        p.z = shape.m[2][0] * px + shape.m[2][1] * py + shape.m[2][2] * d + shape.m[2][3];
    }
}

// --- editable mesh ------------------------------------------------------------------------

void CPlaceEditableMeshModifier::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceEditableMeshModifier::CreateAnimatable()
{
    return CreateAnimatableByName("CAniMeshEditableMeshModifier");
}

void CPlaceEditableMeshModifier::Serialize(CArchive& ar, uint32_t /*documentVersion*/)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        WriteSprite(ar, m_pSprite);
        ar.WriteInt32(int32_t(m_vertices.size()));
        for (const SPlaceMeshVertex& v : m_vertices) {
            ar.WriteFloat(v.x);
            ar.WriteFloat(v.y);
            ar.WriteFloat(v.z);
            ar.WriteFloat(v.w);
            ar.WriteUInt32(v.color);
            ar.WriteFloat(v.u);
            ar.WriteFloat(v.v);
        }
        WriteIndices(ar, m_indices);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CException("Can't read modifier chunk");
    m_pSprite = ReadSprite(ar);
    const int32_t count = ar.ReadInt32();
    // 28 bytes per vertex: six floats and one colour of four bytes each.
    CheckCount(ar, count, 28);
    CheckVertexCount(count);
    m_vertices.resize(size_t(count));
    for (SPlaceMeshVertex& v : m_vertices) {
        v.x = ar.ReadFloat();
        v.y = ar.ReadFloat();
        v.z = ar.ReadFloat();
        v.w = ar.ReadFloat();
        v.color = ar.ReadUInt32();
        v.u = ar.ReadFloat();
        v.v = ar.ReadFloat();
    }
    ReadIndices(ar, m_indices, count);
}

void CPlaceEditableMeshModifier::Apply(double /*time*/)
{
    // Receives the texture rectangle but is not read: the stored vertices carry their own u and v,
    // and the call is made for the owner's texture pointer.
    float rect[4];
    ApplyTexture(m_pSprite, rect);
    // Copies, so that whatever changes the owner's mesh leaves the stored one as it was.
    m_pOwner->m_vertices = m_vertices;
    m_pOwner->m_indices = m_indices;
}

// --- morph --------------------------------------------------------------------------------

void CPlaceMeshMorphModifier::CMorphTarget::RebuildAnimatable()
{
    AnimatablePtr owner = m_pOwner->GetAnimatable();
    if (!owner.IsValid())
        return;
    CPlaceAnimatableTarget::RebuildAnimatable();
    // A target is linked straight to the animated object of the morph modifier, without the list
    // that a modifier looks up on its owner.
    LinkMember(owner.Get(), m_animatable);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceMeshMorphModifier::CMorphTarget::CreateAnimatable()
{
    return CreateAnimatableByName("CAniMeshMorphModifierTarget");
}

void CPlaceMeshMorphModifier::CMorphTarget::Serialize(CArchive& ar, uint32_t /*documentVersion*/)
{
    // The chunk does not store this count. It is taken from the vertex attributes of the modifier,
    // so those must be loaded before any target.
    const size_t count = m_pOwner->m_attributes.size();
    if (ar.IsStoring()) {
        ar.BeginChunk(kTargetChunkId, kChunkVersion);
        ar.WriteFloat(m_weight);
        for (size_t i = 0; i < count; ++i) {
            // Missing positions are filled with a default vector and surplus ones are dropped, so
            // the chunk has exactly the number of positions that loading expects, even for a
            // target just made by AddTarget.
            const CVector3 p = i < m_positions.size() ? m_positions[i] : CVector3();
            ar.WriteFloat(p.x);
            ar.WriteFloat(p.y);
            ar.WriteFloat(p.z);
        }
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kTargetChunkId)
        throw CPlaceException("Unable to deserialize morph modifier");
    m_weight = ar.ReadFloat();
    CheckCount(ar, int32_t(count), 12);
    m_positions.resize(count);
    for (CVector3& p : m_positions) {
        p.x = ar.ReadFloat();
        p.y = ar.ReadFloat();
        p.z = ar.ReadFloat();
    }
}

CPlaceMeshMorphModifier::~CPlaceMeshMorphModifier()
{
    // The targets are raw owned pointers, and this must happen here, while m_targets and the
    // animated object of the modifier still exist.
    while (!m_targets.empty())
        RemoveFirstTarget();
}

void CPlaceMeshMorphModifier::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceMeshMorphModifier::CreateAnimatable()
{
    return CreateAnimatableByName("CAniMeshMorphModifier");
}

CPlaceMeshMorphModifier::CMorphTarget* CPlaceMeshMorphModifier::AddTarget()
{
    // The target is in the list before the message goes out, so dependents that look can find it.
    // The modifier keeps ownership of the pointer returned.
    m_targets.push_back(new CMorphTarget(this));
    if (m_animatable.IsValid())
        m_animatable->NotifyDependents(kMessageMemberAdded, true);
    return m_targets.back();
}

// The order matters: the target leaves the list first, so dependents reacting to the message no
// longer find it there, and it is deleted last, after its animated object is released.
void CPlaceMeshMorphModifier::RemoveFirstTarget()
{
    if (m_targets.empty())
        return;
    CMorphTarget* target = m_targets.front();
    m_targets.erase(m_targets.begin());
    if (m_animatable.IsValid())
        m_animatable->NotifyDependents(kMessageDropping, true);
    // ReleaseAnimatable makes the object drop its controllers, which the destructor of the target
    // does not do.
    if (target->GetAnimatable().IsValid())
        target->ReleaseAnimatable();
    delete target;
}

void CPlaceMeshMorphModifier::Serialize(CArchive& ar, uint32_t documentVersion)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        WriteSprite(ar, m_pSprite);
        ar.WriteInt32(int32_t(m_attributes.size()));
        for (const SVertexAttributes& a : m_attributes) {
            ar.WriteUInt32(a.color);
            ar.WriteFloat(a.u);
            ar.WriteFloat(a.v);
        }
        WriteIndices(ar, m_indices);
        ar.WriteInt32(int32_t(m_targets.size()));
        // The target chunks lie inside the modifier's chunk and after the attributes, whose number
        // tells each target how many positions to read.
        for (CMorphTarget* target : m_targets)
            target->Serialize(ar, documentVersion);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Unable to deserialize morph modifier");
    m_pSprite = ReadSprite(ar);
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 12);
    CheckVertexCount(count);
    m_attributes.resize(size_t(count));
    for (SVertexAttributes& a : m_attributes) {
        a.color = ar.ReadUInt32();
        a.u = ar.ReadFloat();
        a.v = ar.ReadFloat();
    }
    ReadIndices(ar, m_indices, count);
    const int32_t targets = ar.ReadInt32();
    CheckCount(ar, targets, 16);
    // AddTarget runs first because the target reads itself and needs its owner for the count; each
    // one loaded also sends the member message if the modifier has a live animated object.
    for (int32_t i = 0; i < targets; ++i)
        AddTarget()->Serialize(ar, documentVersion);
}

void CPlaceMeshMorphModifier::Apply(double /*time*/)
{
    float rect[4];
    ApplyTexture(m_pSprite, rect);
    CPlaceMeshObject& mesh = *m_pOwner;
    const size_t count = m_attributes.size();
    mesh.m_vertices.resize(count);
    mesh.m_indices = m_indices;
    for (size_t i = 0; i < count; ++i) {
        SPlaceMeshVertex& v = mesh.m_vertices[i];
        // The blend below adds onto these zeros. Without targets, or with weights that add up to
        // 0, every vertex stays at the origin.
        v.x = v.y = v.z = 0.0f;
        v.w = 1.0f;
        v.color = m_attributes[i].color;
        v.u = m_attributes[i].u;
        v.v = m_attributes[i].v;
    }
    if (m_targets.empty())
        return;
    float sum = 0.0f;
    for (const CMorphTarget* target : m_targets)
        sum += target->m_weight;
    // Weights are relative: 1 and 3 give a scale of 0.25 and shares of 0.25 and 0.75, so x
    // positions of 0 and 4 blend to 3. A sum of 0 gives a scale of 0 instead of a division by
    // zero.
    const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
    for (const CMorphTarget* target : m_targets) {
        const float f = target->m_weight * scale;
        if (f == 0.0f)
            continue;
        // A target may have fewer positions than there are vertices; the rest get nothing from it,
        // though its weight still counts in the sum.
        const size_t n = std::min(count, target->m_positions.size());
        for (size_t i = 0; i < n; ++i) {
            mesh.m_vertices[i].x += f * target->m_positions[i].x;
            mesh.m_vertices[i].y += f * target->m_positions[i].y;
            mesh.m_vertices[i].z += f * target->m_positions[i].z;
        }
    }
}

} // namespace PlaceSDK
