; The setup program of Karvex for 64-bit Windows, made by cmake/windows-installer.cmake with
; Debian's NSIS. It installs for the current user alone, without administrator rights:
; the programs into %LOCALAPPDATA%\Programs\Karvex (or another folder), a Start-menu
; shortcut, "Open with Karvex" on .log files (never their default program) and the
; uninstaller, registered in the user's Apps. The uninstaller removes what was installed
; and keeps the settings unless asked to remove them.
;
; Defined on the command line: VERSION, STAGE (the unpacked zip's folder), FILES and
; UNFILES (the .nsh lists of its files), ICON, OUTFILE.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Karvex"
!define SETTINGS_KEY "Software\Quillbeck\Karvex"
!define LOG_VERB_KEY "Software\Classes\SystemFileAssociations\.log\shell\Karvex"
!define APP_KEY "Software\Classes\Applications\karvex.exe"

Name "Karvex"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Karvex"
BrandingText "Karvex ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Karvex"
VIAddVersionKey "CompanyName" "Quillbeck"
VIAddVersionKey "FileDescription" "Karvex setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the Karvex developers. MIT License."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The read-me is shown as a page of its own; Next, not "I agree", goes on.
!define MUI_LICENSEPAGE_TEXT_TOP "What Karvex is, what it shows and how to remove it:"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM " "
!insertmacro MUI_PAGE_LICENSE "${STAGE}\README.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\karvex.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "Karvex" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Karvex.lnk" "$INSTDIR\karvex.exe" "" "$INSTDIR\karvex.exe" 0

  ; "Open with Karvex" in the menu of a .log file, and Karvex in its "Open with" list; the
  ; default program of .log files stays what it was.
  WriteRegStr HKCU "${LOG_VERB_KEY}" "" "Open with Karvex"
  WriteRegStr HKCU "${LOG_VERB_KEY}" "Icon" "$INSTDIR\karvex.exe,0"
  WriteRegStr HKCU "${LOG_VERB_KEY}\command" "" '"$INSTDIR\karvex.exe" "%1"'
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "Karvex"
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".log" ""
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\karvex.exe" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Karvex"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quillbeck"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\karvex.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Only the files the setup put there are removed, and a folder only once it is empty: the
; chosen folder may hold files of the user's own.
Section "un.Karvex" UnSecProgram
  SectionIn RO
  SetShellVarContext current
  Delete "$SMPROGRAMS\Karvex.lnk"
  DeleteRegKey HKCU "${LOG_VERB_KEY}"
  DeleteRegKey HKCU "${APP_KEY}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Not ticked, and never chosen in silent mode: the settings stay for a later install.
Section /o "un.Remove the settings (HKEY_CURRENT_USER\${SETTINGS_KEY})" UnSecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Quillbeck"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "The programs, the shortcut and the registration."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Karvex's settings: the list of logs, the windows' places and sizes."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
