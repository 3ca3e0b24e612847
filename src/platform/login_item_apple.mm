// Compiled on Apple only: the application's own login item through the service management
// framework (macOS 13 and later), reached from Objective-C++.
#include "platform/login_item.h"

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace lanthorn::platform::login_item {

namespace {

State read() API_AVAILABLE(macos(13.0)) {
    switch (SMAppService.mainAppService.status) {
    case SMAppServiceStatusEnabled:
        return State::on;
    case SMAppServiceStatusRequiresApproval:
        return State::needsApproval;
    case SMAppServiceStatusNotRegistered:
        return State::off;
    case SMAppServiceStatusNotFound:
        return State::unavailable;
    }
    return State::unavailable;
}

} // namespace

State state() {
    if (@available(macOS 13.0, *))
        return read();
    return State::unavailable;
}

State set(bool on) {
    if (@available(macOS 13.0, *)) {
        @autoreleasepool {
            SMAppService* service = SMAppService.mainAppService;
            NSError* error = nil;
            if (on)
                [service registerAndReturnError:&error];
            else
                [service unregisterAndReturnError:&error];
            const State now = read();
            // Waiting for the user's approval: take them to where it is given.
            if (on && now == State::needsApproval)
                [SMAppService openSystemSettingsLoginItems];
            return now;
        }
    }
    return State::unavailable;
}

} // namespace lanthorn::platform::login_item
