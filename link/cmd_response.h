#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

// The logger's reply to a text command, as returned by CMD_Handler_Class::send_cmd, comes in three shapes:
// "OK", "ERROR=<code>" and "<key>=<arg>,<arg>,...". An empty reply means none came in time.
// Every sender judges replies with these functions so that all pages agree on them. They keep no state.

// Code of the error reply that the command channel makes itself when its socket is not connected.
constexpr int32_t CMD_ERROR_LOGGER_NOT_CONNECTED = -1001;

// Error code of a logger error reply -> the words shown to the user.
extern const QMap<int32_t, QString> cmd_error_texts;

// The key of a value reply: the text before the first "=", as it stands; empty without "=" or with "=" first.
QString get_cmd_response_key(const QByteArray& response);
// True exactly when the simplified reply text is "OK".
bool is_cmd_response_ok(const QByteArray& response);
// True exactly when the simplified reply text begins with "ERROR".
bool is_cmd_response_error(const QByteArray& response);
// The reason of an error reply in words: the table's text, the unknown code in decimal, or the whole reply.
QString get_cmd_response_error_text(const QByteArray& response);
// The comma-separated arguments after the first "=", each simplified; empty parts are kept.
QStringList get_cmd_response_args(const QByteArray& response);
// The error reply "ERROR=<code>", Latin-1.
QByteArray make_cmd_error_response(int32_t code);

// Reply bytes as text: UTF-8 up to the first zero byte.
QString cmd_response_text(const QByteArray& response);

// What a host that is no logger sent first, as far as it can be shown in a sentence: its first line, at most 40
// characters, with every byte that is no printable ASCII as "?"; empty when nothing of it shows.
QString shown_start_of(const QByteArray& bytes);
