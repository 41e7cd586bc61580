#include "ddeclientconv.h"

DdeClientConv::DdeClientConv(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
}

DdeClientConv::~DdeClientConv()
{
    closeLink();
}

bool DdeClientConv::openLink()
{
    if (m_open || (m_service.isEmpty() && m_topic.isEmpty()))
        return false;
    return false; // no transport: the service never answers
}

void DdeClientConv::closeLink()
{
    m_open = false;
    m_service.clear();
    m_topic.clear();
}

bool DdeClientConv::executeMacro(const QByteArray& command, bool wait)
{
    Q_UNUSED(command);
    Q_UNUSED(wait);
    return m_open;
}
