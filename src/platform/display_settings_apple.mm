// Compiled on Apple only: the workspace's accessibility display options, followed through
// its change notification.
#include "platform/display_settings.h"

#import <AppKit/AppKit.h>

namespace lanthorn::platform {

// The notification observer, removed again when the settings go.
struct DisplaySettings::Watch {
    // Held with a retain of our own, so this file means the same with or without ARC.
    const void* observer = nullptr;
    ~Watch() {
        if (observer)
            [NSWorkspace.sharedWorkspace.notificationCenter
                removeObserver:CFBridgingRelease(observer)];
    }
};

void DisplaySettings::watchPlatform() {
    DisplaySettings* self = this;
    void (^read)(void) = ^{
      NSWorkspace* workspace = NSWorkspace.sharedWorkspace;
      self->setReduceMotion(workspace.accessibilityDisplayShouldReduceMotion);
      self->setIncreasedContrast(workspace.accessibilityDisplayShouldIncreaseContrast);
    };
    read();
    m_watch = std::make_unique<Watch>();
    m_watch->observer = CFBridgingRetain([NSWorkspace.sharedWorkspace.notificationCenter
        addObserverForName:NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification
                    object:nil
                     queue:NSOperationQueue.mainQueue
                usingBlock:^(NSNotification*) {
                  read();
                }]);
}

// Here, where Watch is complete, as in the other platforms' file.
DisplaySettings::DisplaySettings(QObject* parent)
    : QObject(parent) {}

DisplaySettings::~DisplaySettings() = default;

} // namespace lanthorn::platform
