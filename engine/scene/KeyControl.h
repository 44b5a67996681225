// IKeyControl: the interface of controllers that keep a table of keys.
// Recording asks for it to give an empty table its first key.
#pragma once

namespace Engine {
namespace Scene {

class IKey;

class IKeyControl
{
public:
    virtual ~IKeyControl() = default;
    virtual int GetKeyCount() const = 0;
    // Takes ownership of the key (a refused key is freed) and answers its
    // index after sorting, or -1.
    virtual int AddKey(IKey* key) = 0;
    virtual void SortKeys() = 0;
};

} // namespace Scene
} // namespace Engine
