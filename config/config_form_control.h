// One control of the generic configuration page: what it edits, its
// companion widgets and its changed mark. Shared by the page's source files.
#pragma once

#include "config/config_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

struct TfrmPGeneric::TControl
{
    enum TKind
    {
        Text,
        Hex,
        Spinner,      // integer spinner (also the interval box)
        FloatSpinner, // spinner with digits
        Check,
        Select,
        Button,
        Slider,
        ObjectPicker,
        ColorPicker,
        FilePicker,
        List
    };

    QString Name; // "Item" or "Action" + the element's name (or "_" + index)
    QString Type; // the element type of the description
    TKind Kind = Text;
    QWidget* Widget = nullptr; // the control named Name (a picker's "Select" button)
    QLineEdit* Edit = nullptr; // a picker's read-only text
    QPushButton* Reset = nullptr;
    QLabel* Hint = nullptr; // a drop-down's warning
    QPushButton* AddButton = nullptr;
    bool Changed = false;
    int Digits = 0;
    std::vector<nlohmann::json> Options; // a drop-down's item values
    THVTID Id = 0;                       // an object picker's id
    int Color = -1;                      // a colour picker's 0xRRGGBB, -1 = transparent
    QString FilePath;                    // a file picker's chosen file
    QString Extensions;                  // a file picker's ".csv,.txt"
    QString Code;                        // a button's or slider's code
    TObjectTypes Allowed;

    void setEnabled(bool enabled)
    {
        for (QWidget* w : {Widget, static_cast<QWidget*>(Edit), static_cast<QWidget*>(Reset),
                           static_cast<QWidget*>(AddButton)})
            if (w)
                w->setEnabled(enabled);
    }
};
