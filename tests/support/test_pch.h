// Headers that nearly every widget test parses; precompiled once per build
// tree and shared by the widget test programs. Only headers whose meaning
// does not depend on macros that differ between the test programs belong
// here: QtTest's parts, not <QTest> itself (it looks at QT_NETWORK_LIB).
#pragma once

#include <gtest/gtest.h>

#include <QtTest/qsignalspy.h>
#include <QtTest/qtestcase.h>
#include <QtTest/qtestevent.h>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtestsystem.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>
