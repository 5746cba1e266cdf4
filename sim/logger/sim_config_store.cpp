#include "sim_config_store.h"

// Placeholder until the configuration model exists: records are echoed unchanged, the configuration is empty.
SimConfigStore::SimConfigStore() = default;
SimConfigStore::~SimConfigStore() = default;

QByteArray SimConfigStore::store(int, const QByteArray& payload)
{
    return payload;
}

QByteArray SimConfigStore::whole() const
{
    return QByteArray();
}
