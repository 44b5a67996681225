/*
 * Keeps an ordered list of members in two structures: a deque for order and index, and a hash set
 * of raw pointers that tests membership without a walk. Adding, taking and forgetting change both
 * together. The sub-anim calls read the same list, so a walk over sub-anims reaches the members.
 */
#include "engine/scene/SceneContainer.h"

#include "engine/scene/SceneTypes.h"

#include <utility>

namespace Engine {
namespace Scene {

namespace {

uint64_t s_membersSearched = 0;

} // namespace

bool CSceneContainer::AddMember(AnimatablePtr member)
{
    if (!member.IsValid() || m_memberSet.count(member.get_raw()) != 0)
        return false;
    // Refuses the container itself: a scene inside itself would evaluate
    // and broadcast without end.
    if (!AddReference(member, 0))
        return false;
    m_members.push_back(member);
    m_memberSet.insert(member.get_raw());
    // Sent last, so whoever reacts already finds the member listed.
    member->NotifyDependents(kMessageMemberAdded, true);
    return true;
}

int CSceneContainer::IndexOfMember(const AnimatablePtr& member) const
{
    CAnimatable* wanted = member.Get();
    // A null one may still match an entry whose object is going.
    if (wanted && m_memberSet.count(wanted) == 0)
        return -1;
    for (int i = 0; i < int(m_members.size()); ++i) {
        ++s_membersSearched;
        if (m_members[i].Get() == wanted)
            return i;
    }
    return -1;
}

uint64_t CSceneContainer::GetMembersSearched()
{
    return s_membersSearched;
}

void CSceneContainer::RemoveAllMembers()
{
    // RemoveController is virtual and has to shorten the list, as CScene's does through
    // TakeMember, or this loop would not end.
    while (!m_members.empty())
        RemoveController(0);
}

void CSceneContainer::ForgetMembers()
{
    std::deque<AnimatablePtr> members;
    // The references drop when the local goes out of scope, after both structures are empty.
    members.swap(m_members);
    m_memberSet.clear();
}

CAnimatable::AnimatablePtr CSceneContainer::GetMember(int i) const
{
    // A dead entry yields an empty pointer but still counts in GetMemberCount, so loops over the
    // indices must test IsValid.
    if (i < 0 || i >= int(m_members.size()) || !m_members[i].IsValid())
        return AnimatablePtr();
    return m_members[i];
}

CAnimatable::AnimatablePtr CSceneContainer::TakeMember(int i)
{
    if (i < 0 || i >= int(m_members.size()))
        return AnimatablePtr();
    AnimatablePtr member = std::move(m_members[i]);
    m_members.erase(m_members.begin() + i);
    // The raw pointer is the key used on insertion.
    m_memberSet.erase(member.get_raw());
    return member;
}

CString CSceneContainer::GetName() const
{
    return m_name;
}

const char* CSceneContainer::GetNameChars() const
{
    return m_name.GetChars();
}

void CSceneContainer::SetName(const char* name)
{
    m_name = name;
}

int CSceneContainer::GetControllerCount() const
{
    return int(m_members.size());
}

CAnimatable::AnimatablePtr CSceneContainer::GetSubAnim(int i) const
{
    return GetMember(i);
}

CString CSceneContainer::GetSubAnimName(int i) const
{
    AnimatablePtr member = GetMember(i);
    return member.IsValid() ? member->GetName() : CString();
}

} // namespace Scene
} // namespace Engine
