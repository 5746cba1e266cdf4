#pragma once
#include <QDialog>

#include <cstdint>

class Logger_Ethernet_View;
class QCheckBox;
class Ui_DialogMirroringFilterUI;

// Which traffic the port mirroring takes in: for each of the logger's four automotive Ethernet ports whether its
// ingress and its egress traffic are mirrored, held as two 4-bit masks of the HSFZ settings. Ok writes both masks
// into the working record and sends it, only when they differ from the masks read at opening. Opened
// window-modal by the page, deletes itself when closed in any way. GUI thread only.
class DialogMirroringFilter : public QDialog {
    Q_OBJECT
public:
    explicit DialogMirroringFilter(Logger_Ethernet_View* page);
    ~DialogMirroringFilter() override;

    Ui_DialogMirroringFilterUI* get_ui() const { return ui; }
    // Two upper-case hexadecimal digits, no prefix.
    static QString mask_text(uint8_t mask);

    void update_selected_filter(bool);

public slots:
    void on_pushButton_set_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_DialogMirroringFilterUI_rejected();

private:
    // Bit i from the box of port i; bits 4 to 7 clear.
    uint8_t ingress_from_boxes() const;
    uint8_t egress_from_boxes() const;

    uint8_t ingressAtOpening;
    uint8_t egressAtOpening;
    Logger_Ethernet_View* page;
    Ui_DialogMirroringFilterUI* ui;
};
