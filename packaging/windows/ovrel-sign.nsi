; The per-user installer for Windows: the native messaging host (registered for Chrome, Edge,
; Chromium and Firefox by the host itself), the NPAPI plugin (registered for NPAPI browsers),
; the browser extension's files, and an Add/Remove Programs entry. Nothing needs an
; administrator: everything goes under %LOCALAPPDATA% and HKCU, and the uninstaller removes
; every file and key the installer wrote.
; makensis -DVERSION=… -DOUTFILE=… -DHOST=… -DPLUGIN=… -DEXTENSION=… ovrel-sign.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "Ovrel Sign"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OvrelSign"
!define PLUGIN_KEY "Software\MozillaPlugins\@ovrel.pl/sign-plugin"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Ovrel"
VIAddVersionKey "LegalCopyright" "Ovrel"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=ovrel-sign-host.exe" "${HOST}"
  File "/oname=ovrel-sign-plugin.dll" "${PLUGIN}"
  SetOutPath "$INSTDIR\extension"
  File /r "${EXTENSION}\*.*"
  SetOutPath "$INSTDIR"

  ; The host writes its manifests beside itself and the browsers' keys naming them.
  nsExec::ExecToLog '"$INSTDIR\ovrel-sign-host.exe" --register'
  Pop $0
  StrCmp $0 "0" +2
    Abort "ovrel-sign-host.exe --register failed ($0)"

  WriteRegStr HKCU "${PLUGIN_KEY}" "Path" "$INSTDIR\ovrel-sign-plugin.dll"
  WriteRegStr HKCU "${PLUGIN_KEY}" "ProductName" "${PRODUCT}"
  WriteRegStr HKCU "${PLUGIN_KEY}" "Version" "${VERSION}"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Ovrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The host removes its keys and manifests; the rest is the installer's own.
  nsExec::ExecToLog '"$INSTDIR\ovrel-sign-host.exe" --unregister'
  Pop $0
  DeleteRegKey HKCU "${PLUGIN_KEY}"
  DeleteRegKey /ifempty HKCU "Software\MozillaPlugins"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\ovrel-sign-host.exe"
  Delete "$INSTDIR\ovrel-sign-plugin.dll"
  RMDir /r "$INSTDIR\extension"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
