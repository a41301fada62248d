// Identifiers of the certificate dialog's resources, shared by the resource script and the code.
#pragma once

#define IDD_CERTIFICATE_DIALOG 201
#define IDC_CERTIFICATE_GROUP 201
#define IDC_CERTIFICATE_LIST 202
#define IDS_SUBJECT_COLUMN 201
#define IDS_ISSUER_COLUMN 202
#define IDS_SERIAL_COLUMN 203
#define IDS_MESSAGE_CAPTION 204
#define IDS_CHOOSE_A_CERTIFICATE 205
