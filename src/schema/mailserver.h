#pragma once
#include "platform/db/database.h"

// The SMTP server's one place is the company's mail account (WEB_COMPANY); earlier companies
// kept it in the setting "SMTP Server Name" as well.
namespace zorv::schema {

// When the setting "SMTP Server Name" holds a server and the mail account holds none, the
// server moves into the account (the first row, added when the table is empty, with the account
// dialog's defaults) and the setting is cleared; a port written after the server
// ("smtp.example.in:2525", "[::1]:2525") becomes the account's port. Otherwise nothing changes:
// a setting beside an account that has its own server stays stored, unread. Returns true when
// the server moved. Throws db::DbError.
bool Carry_SMTP_Server_Setting(const db::Database& db);

} // namespace zorv::schema
