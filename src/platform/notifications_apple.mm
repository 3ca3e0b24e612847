// Compiled on Apple only: the user notification centre, reached from Objective-C++ (manual
// reference counting, as the rest of this folder). The centre aborts a process that is not an
// application bundle, so outside one nothing is shown.
#include "platform/notifications.h"

#include <QMetaObject>
#include <QPointer>
#include <cstdlib>

#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>

namespace lanthorn::platform {
class AppleNotifications;
}

@interface LanthornNotificationDelegate : NSObject <UNUserNotificationCenterDelegate> {
@public
    lanthorn::platform::AppleNotifications* owner; // cleared when it goes
}
@end

namespace lanthorn::platform {

namespace {

NSString* identifier(quint32 id) {
    return [NSString stringWithFormat:@"lanthorn-%u", id];
}

quint32 fromIdentifier(NSString* s) {
    if (![s hasPrefix:@"lanthorn-"])
        return 0;
    return static_cast<quint32>([[s substringFromIndex:9] longLongValue]);
}

bool insideBundle() {
    NSBundle* main = [NSBundle mainBundle];
    return main.bundleIdentifier != nil && [main.bundlePath hasSuffix:@".app"];
}

class NoAppleNotifications final : public Notifications {
public:
    using Notifications::Notifications;
    void show(const Message&, Shown shown) override {
        if (shown)
            shown(0);
    }
    void withdraw(quint32) override {}
};

} // namespace

class AppleNotifications final : public Notifications {
public:
    AppleNotifications() {
        // Ids differ from any a run before this one gave out and stored.
        m_next = arc4random() | 1U;
        m_delegate = [[LanthornNotificationDelegate alloc] init];
        m_delegate->owner = this;
        UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
        center.delegate = m_delegate;
    }
    ~AppleNotifications() override {
        UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
        m_delegate->owner = nullptr;
        if (center.delegate == m_delegate)
            center.delegate = nil;
        [m_delegate release];
    }

    void requestPermission() override {
        // The system asks the user once; later calls only read the answer.
        [[UNUserNotificationCenter currentNotificationCenter]
            requestAuthorizationWithOptions:(UNAuthorizationOptionAlert |
                                             UNAuthorizationOptionSound)
                          completionHandler:^(BOOL, NSError*){
                          }];
    }

    void show(const Message& m, Shown shown) override {
        @autoreleasepool {
            UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
            if (!m_categories && !m.snoozeLabel.isEmpty())
                defineCategories(center, m);
            const quint32 id = m.replaces ? m.replaces : m_next++;
            UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
            content.title = m.title.toNSString();
            content.body = m.body.toNSString();
            content.categoryIdentifier = m.snoozeLabel.isEmpty() ? @"news" : @"alert";
            // The same identifier replaces the notification shown under it.
            UNNotificationRequest* request =
                [UNNotificationRequest requestWithIdentifier:identifier(id)
                                                     content:content
                                                     trigger:nil];
            [content release];
            QPointer<AppleNotifications> self(this);
            Shown* done = new Shown(std::move(shown));
            [center addNotificationRequest:request
                     withCompletionHandler:^(NSError* error) {
                       const quint32 given = error ? 0 : id;
                       dispatch_async(dispatch_get_main_queue(), ^{
                         if (self && *done)
                             (*done)(given);
                         delete done;
                       });
                     }];
        }
    }

    void withdraw(quint32 id) override {
        if (id == 0)
            return;
        @autoreleasepool {
            UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
            NSArray* ids = @[ identifier(id) ];
            [center removeDeliveredNotificationsWithIdentifiers:ids];
            [center removePendingNotificationRequestsWithIdentifiers:ids];
        }
    }

    void response(NSString* request, NSString* action) {
        const quint32 id = fromIdentifier(request);
        if ([action isEqualToString:UNNotificationDefaultActionIdentifier])
            Q_EMIT opened(id);
        else if ([action isEqualToString:@"snooze"])
            Q_EMIT snoozed(id);
    }

private:
    void defineCategories(UNUserNotificationCenter* center, const Message& m) {
        m_categories = true;
        UNNotificationAction* snooze =
            [UNNotificationAction actionWithIdentifier:@"snooze"
                                                 title:m.snoozeLabel.toNSString()
                                               options:UNNotificationActionOptionNone];
        UNNotificationCategory* alert =
            [UNNotificationCategory categoryWithIdentifier:@"alert"
                                                   actions:@[ snooze ]
                                         intentIdentifiers:@[]
                                                   options:UNNotificationCategoryOptionNone];
        UNNotificationCategory* news =
            [UNNotificationCategory categoryWithIdentifier:@"news"
                                                   actions:@[]
                                         intentIdentifiers:@[]
                                                   options:UNNotificationCategoryOptionNone];
        [center setNotificationCategories:[NSSet setWithObjects:alert, news, nil]];
    }

    LanthornNotificationDelegate* m_delegate = nil;
    quint32 m_next = 1;
    bool m_categories = false;
};

std::unique_ptr<Notifications> Notifications::desktop(const QString&, const QString&) {
    if (!insideBundle())
        return std::make_unique<NoAppleNotifications>();
    return std::make_unique<AppleNotifications>();
}

} // namespace lanthorn::platform

@implementation LanthornNotificationDelegate

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler {
    (void)center;
    NSString* request = [response.notification.request.identifier copy];
    NSString* action = [response.actionIdentifier copy];
    // The block keeps this delegate alive; its owner is looked at on the main thread.
    dispatch_async(dispatch_get_main_queue(), ^{
      if (self->owner)
          self->owner->response(request, action);
      [request release];
      [action release];
    });
    completionHandler();
}

// Shown even while the application is in front: the window may be on another space.
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions))completionHandler {
    (void)center;
    (void)notification;
    completionHandler(UNNotificationPresentationOptionBanner |
                      UNNotificationPresentationOptionList);
}

@end
