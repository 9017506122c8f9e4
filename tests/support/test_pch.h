// Headers that nearly every widget test parses; precompiled once per build
// tree and shared by the widget test programs. Only headers whose meaning
// does not depend on per-target macros belong here (no QtTest, no gtest:
// those test macros that differ between the test programs).
#pragma once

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
