#pragma once
// The builder, verify, search and index windows are dialogs only in their modal run: they
// hold typed values and unsaved results, so Escape (a dialog's reject) must not close them.
// Their own close commands and the title bar's close box still do.
class QDialog;

void keepOpenOnEscape(QDialog *window);
