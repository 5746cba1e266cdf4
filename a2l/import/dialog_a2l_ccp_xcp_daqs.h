#pragma once
// A read-only inspection window for the CCP/XCP A2L module of one CAN channel or of the Ethernet port: the
// module's DAQ lists, the ODTs of the chosen list and the elements of the chosen ODT (Model_DAQ_List,
// Model_ODT_List, Model_ODT_Element_List), and below them the chosen element in detail: the CAN identifier
// and PID of the message that carries it, the message bytes it occupies, the measurement behind it and its
// computation method, and, while the logger sends live data, the payload bytes of the latest such message
// and the measurement's current value.
//
// Ownership: the module belongs to the working configuration and is never changed here beyond the live
// values that its own live decoding keeps. The messages given to slotReceiveLiveData are only read while the
// call runs; they stay with the page that forwards them, which frees them, so any number of open views can
// share one batch. The page calls discard_and_close() before it replaces the record that holds the module;
// from then on the dialog reads nothing of it.
//
// Lifecycle: created by a page and shown (the form is modal); OK, Escape and the close button reject it,
// and the page connects rejected() to deleteLater(). GUI thread only.
#include <QDialog>
#include <QItemSelection>
#include <QList>
#include <QString>

#include <memory>

class Model_DAQ_List;
class Model_ODT_Element_List;
class Model_ODT_List;
class QLabel;
class QLineEdit;
class RawMessageBaseClass;
class StreamingClass_A2L_Module;
class Ui_Dialog_A2L_CCP_XCP_DAQs;

class Dialog_A2L_CCP_XCP_DAQs : public QDialog {
    Q_OBJECT
public:
    Dialog_A2L_CCP_XCP_DAQs(QWidget* parent, StreamingClass_A2L_Module* module);
    ~Dialog_A2L_CCP_XCP_DAQs() override;

public slots:
    void slotReceiveLiveData(const QList<RawMessageBaseClass*>& messages);
    void daq_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void odt_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void odt_elements_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);
    void on_spinBox_shared_nr_valueChanged(int value);
    // Closes and stops reading the module.
    void discard_and_close();

private:
    void clear_odt_payload_bytes();
    void clear_odt_element_detail();
    void show_odt_element_detail(int daqIndex, int odtIndex, int elementIndex, int signalIndex);
    bool elementTableHasRows() const;
    bool onEthernet() const;
    QLineEdit* payloadField(int byte) const; // byte 1 to 8
    QLabel* payloadLabel(int byte) const;

    std::unique_ptr<Ui_Dialog_A2L_CCP_XCP_DAQs> m_ui;
    StreamingClass_A2L_Module* m_module;
    Model_DAQ_List* m_daqModel = nullptr; // Qt children, deleted by the destructor
    Model_ODT_List* m_odtModel = nullptr;
    Model_ODT_Element_List* m_elementModel = nullptr;
    QString m_plainStyle;
    QString m_wholeElementStyle;
    QString m_splitElementStyle;
    quint8 m_shownPid = 0;
    QString m_shownMeasurement;
    bool m_xcpOnEthernet = false;
};
