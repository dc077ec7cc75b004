// The one installed presenter that the software device's Present hands frames to.
#include "portable/presenter.h"

namespace portable
{
namespace
{
IPresenter*& Installed()
{
    static IPresenter* presenter = nullptr;
    return presenter;
}
} // namespace

void SetPresenter(IPresenter* presenter)
{
    Installed() = presenter;
}
IPresenter* GetPresenter()
{
    return Installed();
}
} // namespace portable
