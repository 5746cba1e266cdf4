#pragma once
// Finding the widgets of a dialog by their object names, as the forms name them.
#include <QObject>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace a2ltest {

template <typename W>
W* child(const QObject& parent, const QString& name)
{
    W* w = parent.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

inline bool hidden(const QObject& dialog, const QString& name)
{
    return child<QWidget>(dialog, name)->isHidden();
}

} // namespace a2ltest
