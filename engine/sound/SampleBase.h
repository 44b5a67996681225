// A named sound (an effect or a piece of music), shared by every load of its
// name through the sample manager. It owns the driver's side of the sample,
// which is destroyed with it.
#pragma once

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sound/SampleImpl.h"

#include <memory>

namespace Engine::Sound {

class CSampleBase : public CReferenced
{
public:
    CSampleBase(const CString& name, std::unique_ptr<CSampleImpl> impl);
    ~CSampleBase() override;

    const CString& GetName() const { return m_name; }
    CSampleImpl* GetImpl() const { return m_pImpl.get(); }

private:
    CString m_name;
    std::unique_ptr<CSampleImpl> m_pImpl;
};

} // namespace Engine::Sound
