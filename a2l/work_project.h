#pragma once
#include "a2l.h"
#include "node.h"

#include <QByteArray>
#include <QList>

// What a caller creates for one A2L file: the parser front and, at once, a named node. The node part has no
// lexer, parent, error list or children: the parsed tree hangs from root().
//
// A work project made on the heap can follow objects (attach): when the last of them is destroyed, it deletes
// itself. The A2L import makes one on the stack per file and attaches nothing.
class WorkProject : public A2l, public Node {
    Q_OBJECT
public:
    // name empty: the node is named after the file, without its folder.
    WorkProject(const QString& fileName, const QString& name);
    ~WorkProject() override;

    QString fileName() const override;
    std::string iconPath() const override;
    // Follows object (null is ignored) until it is destroyed.
    void attach(QObject* object);

public slots:
    void detach(QObject* object);
    // "WorkProject* (<root name> )".
    QString toString() const;

private:
    QList<QObject*> attached_;
    QByteArray nodeName_;
    QString path_;
};
