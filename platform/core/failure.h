// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <exception>

// An error raised inside an event handler. It ends that handler; the handler's
// guard (ErrorBox::guard) reports the message in the general error box and the
// program carries on.
class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "Orvalis failure"; }

private:
    QString m_message;
};
