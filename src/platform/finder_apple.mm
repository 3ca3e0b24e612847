// Compiled on Apple only: the workspace is AppKit's, reached from Objective-C++.
#include "platform/finder.h"

#import <AppKit/AppKit.h>

namespace lanthorn::platform {

void revealInFinder(const QString& path) {
    @autoreleasepool {
        NSURL* url = [NSURL fileURLWithPath:path.toNSString() isDirectory:NO];
        [[NSWorkspace sharedWorkspace] activateFileViewerSelectingURLs:@[ url ]];
    }
}

} // namespace lanthorn::platform
