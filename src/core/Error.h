#pragma once
#include <QString>
#include <stdexcept>

namespace kel::core {

// A failure the library's own routines raise (shared routines, settings,
// cipher, refused host calls); what() is the message in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kel::core
