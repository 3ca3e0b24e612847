#pragma once

#include "presentation/detail_sheet.h"
#include "presentation/editor_sheet.h"
#include "presentation/forms_sheet.h"
#include "presentation/list_texts.h"
#include "presentation/shell_sheet.h"
#include "presentation/sidebar_texts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

// The panes' values, made below the interface, as QML value types.

struct DetailSheetForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::DetailSheet)
    QML_VALUE_TYPE(detailSheet)
};

struct FormsSheetForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::FormsSheet)
    QML_VALUE_TYPE(formsSheet)
};

struct ShellSheetForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::ShellSheet)
    QML_VALUE_TYPE(shellSheet)
};

struct SidebarFooterForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::SidebarFooter)
    QML_VALUE_TYPE(sidebarFooter)
};

struct EditorSheetForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::EditorSheet)
    QML_VALUE_TYPE(editorSheet)
};

struct EmptyListForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::list_texts::EmptyList)
    QML_VALUE_TYPE(emptyList)
};

} // namespace lanthorn
