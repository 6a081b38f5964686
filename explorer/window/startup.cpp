#include "explorer/window/startup.h"

#include "explorer/common/aboutbox.h"
#include "explorer/common/loadform.h"
#include "explorer/packages/tform1.h"
#include "explorer/vocabulary/tsbld.h"
#include "explorer/vocabulary/tsrchfrm2.h"
#include "explorer/common/upbf.h"
#include "explorer/verify/tkvprerepform.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct LongLivedWindow {
    std::unique_ptr<QWidget> window;
    std::function<void()> resetInstance;
};

std::vector<LongLivedWindow> &longLivedWindows()
{
    static std::vector<LongLivedWindow> windows;
    return windows;
}

// Creates a T into its instance pointer and keeps it until destroyLongLivedWindows().
template<class T>
void createWindow(T *&instance)
{
    auto window = std::make_unique<T>();
    instance = window.get();
    longLivedWindows().push_back({std::move(window), [&instance] { instance = nullptr; }});
}

} // namespace

void createLongLivedWindows()
{
    if (!longLivedWindows().empty())
        return;
    // Order of creation: extraction log, about box, progress window, verify report
    // buffer, custom field editor, custom field data editor, wait window.
    createWindow(Form1);
    createWindow(AboutBox);
    createWindow(upbf);
    createWindow(kvPreRepForm); // the verify report buffer, never shown
    createWindow(Sbld);
    createWindow(SrchFrm2);
    createWindow(loadform);
}

void destroyLongLivedWindows()
{
    auto &windows = longLivedWindows();
    while (!windows.empty()) {
        LongLivedWindow last = std::move(windows.back());
        windows.pop_back();
        last.resetInstance();
        last.window.reset();
    }
}
