#pragma once
// The three read-only tables of the DAQ details: the DAQ lists of an A2L module, the ODTs of one DAQ list and
// the elements of one ODT. They keep a pointer to the module (never owned) and, for the two lower levels, the
// positions to show; every call reads the module, nothing is copied and nothing is changed. A position past
// the module's lists gives no rows. GUI thread only.
#include <QAbstractTableModel>

class StreamingClass_A2L_DAQ;
class StreamingClass_A2L_ODT;
class StreamingClass_A2L_Module;

class Model_DAQ_List : public QAbstractTableModel {
public:
    Model_DAQ_List(QObject* parent, StreamingClass_A2L_Module* module);
    ~Model_DAQ_List() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // 8 for CCP/XCP on CAN, 7 for XCP on Ethernet (no CAN-ID column), 0 for any other transport.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int kindOf(int column) const;

    int m_columnKinds[8];
    StreamingClass_A2L_Module* m_module;
};

class Model_ODT_List : public QAbstractTableModel {
public:
    Model_ODT_List(QObject* parent, StreamingClass_A2L_Module* module);
    ~Model_ODT_List() override;

    void set_daq_index(int daqIndex);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StreamingClass_A2L_DAQ* daq() const;

    StreamingClass_A2L_Module* m_module;
    int m_daqIndex = 0;
};

class Model_ODT_Element_List : public QAbstractTableModel {
public:
    Model_ODT_Element_List(QObject* parent, StreamingClass_A2L_Module* module);
    ~Model_ODT_Element_List() override;

    void set_daq_and_odt_index(int daqIndex, int odtIndex);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StreamingClass_A2L_ODT* odt() const;

    StreamingClass_A2L_Module* m_module;
    int m_daqIndex = 0;
    int m_odtIndex = 0;
};
