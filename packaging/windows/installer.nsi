; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: the program file, for the current user alone and without administrator
; rights, into the user's own programs folder; a Start-menu shortcut; and an uninstaller in the
; user's list of installed programs. Nothing else: no file types, services or start-up entries.
; The program itself reads and writes no setting; only this installer and its uninstaller touch
; the registry, in that one key.
;   makensis -INPUTCHARSET UTF8 -DPROGRAM=Nadrasil.exe -DFACTS=installer_facts.nsh \
;            -DOUTFILE=Nadrasil-1.00-setup.exe installer.nsi
; (packaging/windows/CMakeLists.txt does this for the target nadrasil_installer.) /S installs or
; uninstalls silently; /D=FOLDER, last on the command line, installs elsewhere.
Unicode true
; 64-bit, as the program is: it runs wherever the program does, and Wine's 64-bit loader alone
; runs it in the tests.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "${FACTS}"
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NADRASIL_PRODUCT_NAME}"
!define PROGRAM_FILE "${NADRASIL_PRODUCT_NAME}.exe"
!define UNINSTALLER_FILE "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${NADRASIL_ARABIC_NAME}.lnk"

Name "${NADRASIL_ARABIC_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NADRASIL_PRODUCT_NAME}"
; Installed again: where it was.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NADRASIL_ARABIC_NAME} ${NADRASIL_VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; The installer's own version information: the program file's facts, in the same string table
; (U.S. English, Unicode). Like the program file's, it has no copyright line.
!pragma warning disable 9100
VIProductVersion "${NADRASIL_VERSION_DOTS}"
VIFileVersion "${NADRASIL_VERSION_DOTS}"
VIAddVersionKey /LANG=1033 "CompanyName" "${NADRASIL_PUBLISHER}"
VIAddVersionKey /LANG=1033 "ProductName" "${NADRASIL_PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "FileVersion" "${NADRASIL_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${NADRASIL_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NADRASIL_PRODUCT_NAME} ${NADRASIL_VERSION} setup"
VIAddVersionKey /LANG=1033 "OriginalFilename" "${NADRASIL_INSTALLER_NAME}"

!define MUI_ICON "${NADRASIL_ICON}"
!define MUI_UNICON "${NADRASIL_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; Arabic alone, right to left: the installer's pages, buttons and messages.
!insertmacro MUI_LANGUAGE "Arabic"

Function .onInit
  ; Everything for this user, even when started by an administrator.
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=${PROGRAM_FILE}" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FILE}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${PROGRAM_FILE}" "" "$INSTDIR\${PROGRAM_FILE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NADRASIL_ARABIC_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${NADRASIL_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${NADRASIL_PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FILE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FILE}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FILE}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In kilobytes, as the list of installed programs shows it: what was installed, not what else
  ; a chosen folder holds.
  ${GetSize} "$INSTDIR" "/M=${PROGRAM_FILE} /S=0B /G=0" $0 $1 $2
  ${GetSize} "$INSTDIR" "/M=${UNINSTALLER_FILE} /S=0B /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  IntOp $0 $0 + 512
  IntOp $0 $0 / 1024
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: a folder the user chose may hold files of theirs, and then
; it stays, with them.
Section "Uninstall"
  Delete "$INSTDIR\${PROGRAM_FILE}"
  Delete "$INSTDIR\${UNINSTALLER_FILE}"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
