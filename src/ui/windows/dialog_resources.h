// Identifiers of the dialogs' resources, shared by the resource scripts and the code.
#pragma once

#define IDD_CERTIFICATE_DIALOG 201
#define IDC_CERTIFICATE_GROUP 201
#define IDC_CERTIFICATE_LIST 202
#define IDS_SUBJECT_COLUMN 201
#define IDS_ISSUER_COLUMN 202
#define IDS_SERIAL_COLUMN 203
#define IDS_MESSAGE_CAPTION 204
#define IDS_CHOOSE_A_CERTIFICATE 205

// The host's confirmation of a signature.
#define IDD_SIGNATURE_CONFIRMATION 301
#define IDC_SIGNATURE_QUESTION 302
#define IDC_SIGN 303  // not IDOK: Return where no button has the focus signs nothing
#define IDC_SIGNATURE_DISCLOSURE 304
#define IDC_SHOW_DOCUMENT 305

// The text being signed, read-only.
#define IDD_DOCUMENT_VIEW 311
#define IDC_SHOWN_IN_PART 312
#define IDC_DOCUMENT_TEXT 313
