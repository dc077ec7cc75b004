// The actions that run once when the run ends (portable/recording.h).
#include "portable/recording.h"

#include <utility>

namespace portable
{
namespace
{
using Actions = std::vector<std::function<void()>>;

Actions& RunEndActions()
{
    static Actions actions;
    return actions;
}

Actions& RefusalActions()
{
    static Actions actions;
    return actions;
}

void Add(Actions& actions, std::function<void()> action)
{
    if (action)
    {
        actions.push_back(std::move(action));
    }
}

void RunLastFirst(Actions& queued)
{
    // Taken out first, so that an action that ends the run again finds nothing left to do.
    Actions actions;
    actions.swap(queued);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
    {
        (*it)();
    }
}
} // namespace

void AtRunEnd(std::function<void()> action)
{
    Add(RunEndActions(), std::move(action));
}

void EndRun()
{
    RefusalActions().clear(); // the run started: nothing is undone any more
    RunLastFirst(RunEndActions());
}

void AtRefusedStart(std::function<void()> action)
{
    Add(RefusalActions(), std::move(action));
}

void UndoRefusedStart()
{
    RunLastFirst(RefusalActions());
}
} // namespace portable
