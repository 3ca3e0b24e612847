#pragma once

#include "presentation/detail_face.h"
#include "presentation/editor_face.h"
#include "presentation/forms_face.h"
#include "presentation/list_texts.h"
#include "presentation/shell_face.h"
#include "presentation/sidebar_texts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

// The panes' values, made below the interface, as QML value types.

struct DetailFaceForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::DetailFace)
    QML_VALUE_TYPE(detailFace)
};

struct FormsFaceForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::FormsFace)
    QML_VALUE_TYPE(formsFace)
};

struct ShellFaceForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::ShellFace)
    QML_VALUE_TYPE(shellFace)
};

struct SidebarFooterForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::SidebarFooter)
    QML_VALUE_TYPE(sidebarFooter)
};

struct EditorFaceForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::EditorFace)
    QML_VALUE_TYPE(editorFace)
};

struct EmptyListForeign {
    Q_GADGET
    QML_FOREIGN(lanthorn::list_texts::EmptyList)
    QML_VALUE_TYPE(emptyList)
};

} // namespace lanthorn
