#pragma once
// The host contract: the functions a host program finds by name in the
// library (dlsym) and calls on its user-interface thread, one at a time.
//
// Failures. Nothing inside an export catches a failure: it leaves the export
// as a C++ exception derived from std::exception, whose what() is the
// message in UTF-8 (database errors, refused calls, a failing after-connect
// step alike). The exports are therefore extern "C" for their names only and
// are NOT noexcept: a host must be a C++ program built with the same C++
// run time (libstdc++) and call every export inside try/catch
// (catch (const std::exception&)), as tools/host does. A C host cannot be
// used: an exception would end the process.
//
// Life. The library starts (LibInit) at the first call of any export of the
// contract or of KelmoranEmpresaAtual (the demo database export does not
// start it): it
// uses the host's QApplication or creates one, creates the connection holder
// and sets the library's short date format. DBSyncXE connects; SetEmpresa and
// the window exports need a connected session and are refused before it with
// an error; after LibExit every export is refused with an error.
#include <cstdint>

#if defined(__GNUC__)
#define KELMORAN_EXPORT __attribute__((visibility("default")))
#else
#define KELMORAN_EXPORT
#endif

extern "C" {

// Connects the session. The first two arguments are ignored; the third is
// the connection text, zero-terminated Windows-1252 lines
// "SERVER NAME=<database file>", "USER NAME=...", "PASSWORD=...",
// "DEFAULT COMPANY=<company code>". A missing "SERVER NAME" is refused.
// Refused while already connected.
KELMORAN_EXPORT void DBSyncXE(void* ignored1, void* ignored2, const char* connectionText);

// Makes company the current company of the database session.
KELMORAN_EXPORT void SetEmpresa(double company);

// Ends the library's life: frees the connection holder (closing the
// connection). Every export is refused afterwards.
KELMORAN_EXPORT void LibExit();

// Opens the remittance list window. The first argument is ignored. Modal:
// checks that the server's and the computer's clocks agree within 3 hours
// (else warns and shows nothing), shows the window until it is closed and
// frees it. Modeless: shows it and returns at once; a second modeless call
// while it is open brings it to the front.
KELMORAN_EXPORT void Ex_F_ArquivoRemessa(void* ignored, bool modal);

// Opens the return list window, as Ex_F_ArquivoRemessa does the remittance list.
KELMORAN_EXPORT void Ex_F_ArquivoRetorno(void* ignored, bool modal);

// --- For the host stand-in and its demo (not part of the original contract)

// The session's current company, as the library reads it.
KELMORAN_EXPORT int32_t KelmoranEmpresaAtual();

// Creates a fresh demo database file at databasePath (UTF-8; an existing
// file is replaced), with the demo data set and its showcase (titles and
// pending instructions of every kind across the demo accounts), the accounts'
// remittance and return directories being the folders "remessas" and
// "retornos" beside it (created); and, beside it, the settings file at settingsPath (UTF-8)
// with the demo database's role password ([database] role_password). The
// password is drawn afresh for each demo database; the settings file is
// created readable by its owner only and must not exist yet (refused before
// anything is made).
KELMORAN_EXPORT void KelmoranCreateDemoDatabase(const char* databasePath, const char* settingsPath);

// The demo's headless road: on the connected session, the main remittance
// job through the real windows with scripted answers (company 1, the demo
// Bradesco account, New, all pending instructions, the file generated into
// outputDir). say receives each line of its account, UTF-8.
KELMORAN_EXPORT void KelmoranDemoRoadRemessa(const char* outputDir, void (*say)(const char* utf8Line));

// The return side of the headless road: the return list opened through
// Ex_F_ArquivoRetorno, a new return of the demo Bradesco account, the file
// (UTF-8 path) imported and processed through the real windows with scripted
// answers; say receives the messages shown, the log row's counters and the
// postings made. Fails (an exception) unless the return was processed: a
// file refused, one that imported nothing, or a return left pending. A file
// that gave no line leaves nothing behind: the new return is deleted through
// the list and the file (the road's copy) removed.
KELMORAN_EXPORT void KelmoranDemoRoadRetorno(const char* returnFile, void (*say)(const char* utf8Line));

} // extern "C"
