#pragma once
#include <QString>

// The socket layer's error codes as the mail classes report them (the Windows Sockets numbers,
// 10061 for a refused connection, 11001 for a host name not found) with their texts.
namespace zorv::mail {

// The text of a socket error code: "Connection refused." for 10061; "Unknown error." for a code
// the table does not hold.
QString WinsockErrorText(int code);

// The socket error code of a failed libcurl transfer (`curlCode`, a CURLcode) whose socket
// call failed with the system error `osErrno`: 11001 when the host name was not found, the code
// of the system error when the connection could not be made or broke; 0 when the failure was
// not the socket's (a time-out, a reply of the server, TLS) or its system error has no code.
int socketErrorCode(int curlCode, long osErrno);

} // namespace zorv::mail
