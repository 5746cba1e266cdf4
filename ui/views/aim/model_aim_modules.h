#pragma once
#include "aimmsgmeta.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>

// The AIM module layouts of one CAN channel as the list dialog shows them: a copy of the channel's rows,
// changed only by add_module and remove_modules, never by editing a cell. `modified` tells whether the
// list dialog must write the rows back; once set it stays set, so an add and a removal that undo each
// other still count as a change.
class ModelAimModules : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColMsgId,
        ColChannels,
        ColSamples,
        ColSampleSize,
        ColSigned,
        ColByteOrder,
        ColName,
        ColUnit,
        ColGap,
        ColumnCount
    };

    explicit ModelAimModules(const QList<AimMsgMeta>& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool add_module(quint32 msgId, quint32 msgLength, quint32 channelsInMsg, quint32 samplesInMsg,
                    quint8 sampleSizeInBytes, quint8 gapBetweenChannelsInBytes, quint8 isSigned, quint8 isMsbFirst,
                    const QString& name, const QString& unit);
    // Removes `count` rows from `first` on; nothing when they do not all exist.
    void remove_modules(int count, int first);

    const QList<AimMsgMeta>& modules() const { return rows; }
    bool is_modified() const { return modified; }

private:
    QMap<int, QString> headers;
    QList<AimMsgMeta> rows;
    bool modified = false;
};
