// CSceneContainer: what scenes and sub-scenes share: a name and an ordered
// list of member animatables, which are its sub-anims. A container links
// each member as a reference, so it becomes the member's first dependent.
#pragma once

#include "engine/scene/Animatable.h"

#include <cstdint>
#include <deque>
#include <unordered_set>

namespace Engine {
namespace Scene {

class CSceneContainer : public CAnimatable
{
public:
    // False for a member already in the list (compared by object), a null
    // or dead one, and the container itself. Otherwise links it, appends it
    // and sends 19 from the added member.
    bool AddMember(AnimatablePtr member);
    int IndexOfMember(const AnimatablePtr& member) const;
    // How many members IndexOfMember has looked at, in every container of
    // the process: what a load of many members costs in searching.
    static uint64_t GetMembersSearched();
    void RemoveAllMembers();
    // Empties the list without releasing or unlinking the members: for the
    // release of a whole graph, which releases each member in its turn.
    void ForgetMembers();
    AnimatablePtr GetMember(int i) const;
    int GetMemberCount() const { return int(m_members.size()); }

    CString GetName() const override;
    const char* GetNameChars() const;
    void SetName(const char* name);

    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    // GetName of member i.
    CString GetSubAnimName(int i) const override;

protected:
    explicit CSceneContainer(const char* name) : m_name(name) {}
    // Takes member i out of the list; the caller finishes the removal.
    AnimatablePtr TakeMember(int i);

private:
    // In order; a deque, as members are taken from the front one by one.
    std::deque<AnimatablePtr> m_members;
    // The same objects, for the membership test of every member added.
    std::unordered_set<const CAnimatable*> m_memberSet;
    CString m_name;
};

} // namespace Scene
} // namespace Engine
