// The actions that run once when the run ends (portable/recording.h).
#include "portable/recording.h"

#include <utility>

namespace portable
{
namespace
{
std::vector<std::function<void()>>& Actions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}
} // namespace

void AtRunEnd(std::function<void()> action)
{
    if (action)
    {
        Actions().push_back(std::move(action));
    }
}

void EndRun()
{
    // Taken out first, so that an action that ends the run again finds nothing left to do.
    std::vector<std::function<void()>> actions;
    actions.swap(Actions());
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
    {
        (*it)();
    }
}
} // namespace portable
