#pragma once
// The tables of the EtherCAT page: the configured TX-PDO signals with their live values, the slave lists, and the
// check-box delegate of the signals' "MDF4" column. The models hold no copies: they read the records of the
// working configuration on every call (the page resets them whenever the records are replaced).
#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QStyledItemDelegate>

class StreamingClass_EtherCAT_Signal;
class StreamingClass_EtherCAT_Slave;
class TerminalStruct;

class Model_EtherCAT_Signals : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        COL_MDF4 = 0,
        COL_SLAVE_NR,
        COL_SIGNAL_NR,
        COL_NAME,
        COL_TYPE,
        COL_RAW,
        COL_MULTIPLIER,
        COL_OFFSET,
        COL_CALC,
        COL_UNIT,
        COL_DESCRIPTION,
        COL_START_BIT,
        COL_LENGTH,
        COLUMNS
    };

    // Shows EtherCAT record 0 of `configuration` (not owned).
    Model_EtherCAT_Signals(QObject* parent, TerminalStruct* configuration);
    ~Model_EtherCAT_Signals() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void update_model();
    // Reports the display role of one column as changed for every row (after new live values); the live values
    // are current again.
    void update_column(quint16 column);
    // Stale live values (the program left the logger) stay on screen in grey until the next update_column.
    void set_live_values_stale(bool stale);

    // The signal of a row with its slave's position, or null for a row beyond the last signal.
    StreamingClass_EtherCAT_Signal* signal_at(int row, int* slave_pos = nullptr, int* signal_pos = nullptr) const;

signals:
    void signal_term_struct_transfer_requested();

private:
    TerminalStruct* cfg;
    bool valuesStale = false;
};

class Model_EtherCAT_Slaves : public QAbstractTableModel {
    Q_OBJECT
public:
    // Without comparison.
    Model_EtherCAT_Slaves(QObject* parent, QList<StreamingClass_EtherCAT_Slave*>* slaves);
    // Coloured by the names of `compared` at the same positions.
    Model_EtherCAT_Slaves(QObject* parent, QList<StreamingClass_EtherCAT_Slave*>* slaves,
                          QList<StreamingClass_EtherCAT_Slave*>* compared);
    ~Model_EtherCAT_Slaves() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void update_model();
    // The slave list shown now (the page points it at the working configuration's record after a full update).
    void set_slaves(QList<StreamingClass_EtherCAT_Slave*>* shown, QList<StreamingClass_EtherCAT_Slave*>* with);

private:
    // With comparison: what differs between row r and the configured slave of its row; nothing when the names
    // are the same.
    QVariant difference(int r) const;

    QMap<qint32, QString> vendors;
    QList<StreamingClass_EtherCAT_Slave*>* list;
    QList<StreamingClass_EtherCAT_Slave*>* compare_list;
    quint8 compare;
};

// Draws the check box of the "MDF4" column centred in its cell and toggles it by a click on the box or by Space.
class CheckBoxItemDelegate : public QStyledItemDelegate {
public:
    explicit CheckBoxItemDelegate(QObject* parent);
    ~CheckBoxItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
