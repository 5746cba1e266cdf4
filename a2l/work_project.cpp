/*
 * Names a project node after its file and ties the project's lifetime to the objects attached to
 * it: each one's destroyed signal runs detach, and the call that leaves the list empty deletes the
 * project.
 */
#include "work_project.h"

#include <QDebug>
#include <QFileInfo>

namespace {

QLatin1String rootNameOf(const Node* root)
{
    return QLatin1String(root && root->name ? root->name : "");
}

} // namespace

WorkProject::WorkProject(const QString& fileName, const QString& name)
    : A2l(fileName, nullptr), Node(static_cast<const char*>(nullptr)), path_(fileName)
{
    nodeName_ = (name.isEmpty() ? QFileInfo(fileName).fileName() : name).toLatin1();
    // Node stores only the pointer, so nodeName_ must stay unchanged for as long as the name is in
    // use.
    Node::name = nodeName_.constData();
}

WorkProject::~WorkProject() = default;

QString WorkProject::fileName() const
{
    return path_;
}

std::string WorkProject::iconPath() const
{
    return ":/icones/workproject.png";
}

void WorkProject::attach(QObject* object)
{
    if (!object)
        return;
    attached_.append(object);
    connect(object, &QObject::destroyed, this, &WorkProject::detach);
}

void WorkProject::detach(QObject* object)
{
    attached_.removeOne(object);
    if (attached_.isEmpty()) {
        qDebug().noquote().nospace() << "WP : " << rootNameOf(root()) << " deleted";
        // Has to remain the last statement, because no member may be touched afterwards.
        delete this;
    }
}

QString WorkProject::toString() const
{
    return QLatin1String("WorkProject* (") + rootNameOf(root()) + QLatin1String(" )");
}
