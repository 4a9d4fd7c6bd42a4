/*
 * Each function changes a copy of the widget's palette and hands it back with setPalette, so the
 * roles and groups it does not name keep their colours.
 */
#include "ui/WidgetColours.h"

#include <QWidget>

void KeepSelectionVisibleWithoutFocus(QWidget& widget) {
    QPalette colours = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    // Needed because palette() gave a copy: without this call nothing would change on screen.
    widget.setPalette(colours);
}

void UseSurroundingColour(QWidget& widget, QPalette::ColorRole surroundings) {
    QPalette colours = widget.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, colours.color(group, surroundings));
    }
    widget.setPalette(colours);
}
