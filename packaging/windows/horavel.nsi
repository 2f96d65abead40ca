; The Windows installer of both programs, built with NSIS's makensis:
;   makensis -DVERSION=2.0.0.1 -DSTAGE=<folder> -DICON=<horavel.ico> -DPUBLISHER=<name>
;            [-DHOMEPAGE=<address>] -DOUTFILE=<setup.exe> horavel.nsi
; STAGE holds horavel_desk.exe, horavel_screen.exe, WAV/, README.txt and LICENSE.txt;
; ICON is the programs' icon and PUBLISHER the maker's name.
;
; It installs for all users (Program Files, HKLM, every user's Start menu)
; when run with administrator rights, else for the current user alone
; (%LOCALAPPDATA%\Programs, HKCU, the user's Start menu). On the command line:
;   /S             installs (and uninstalls) without asking anything
;   /AllUsers      for all users; needs administrator rights
;   /CurrentUser   for the current user, even with administrator rights
;   /D=<folder>    installs there (the last switch, unquoted)
; An install over an earlier one upgrades it in place. The programs must not
; be running from the install folder while files are written or removed:
; asked interactively, closed silently; the exit code is not 0 if a file
; could not be replaced or removed.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
; A file that cannot be written is never skipped: Retry or Cancel only, and a
; silent install fails.
AllowSkipFiles off
; The files' own dates are not stored, so that the same stage makes the same
; installer.
SetDateSave off

; With a packager's certificate (make-dist.sh passes SIGN), the uninstaller
; written into the installer is signed too.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"'
!endif

!define PRODUCT "Horavel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Horavel"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An earlier install is found, and upgraded, where it is.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
; MultiUser sets the folder whenever the kind of install is chosen, over the
; one given with /D=; this puts that one back.
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The page's text names the button as the button reads.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "如果你接受许可证的条款，请点击 [我接受(I)] 继续安装。你必须在接受后才能安装 $(^NameDA) 。"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "启动 horavel_desk"
!define MUI_FINISHPAGE_RUN_FUNCTION StartDesk
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

!define DESK_SHORTCUT "$SMPROGRAMS\${PRODUCT}\horavel_desk 桌面计时.lnk"
!define SCREEN_SHORTCUT "$SMPROGRAMS\${PRODUCT}\horavel_screen 全屏计时.lnk"
!define UNINSTALL_SHORTCUT "$SMPROGRAMS\${PRODUCT}\卸载 ${PRODUCT}.lnk"

; OpenProcess rights: the program's path, and ending it.
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define PROCESS_TERMINATE 0x0001
!define SYNCHRONIZE 0x00100000

; --------------------------------------------------- running programs
; Both halves of the installer need these, and NSIS keeps the uninstaller's
; functions apart by their "un." prefix.
!macro RUNNING_PROGRAM_FUNCTIONS UN

; Sets $R0 to 1 if horavel_desk.exe or horavel_screen.exe in $INSTDIR is in
; use (Windows keeps a running program's file from being opened for
; writing), else 0.
Function ${UN}ProgramsInUse
  StrCpy $R0 0
  ${If} ${FileExists} "$INSTDIR\horavel_desk.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\horavel_desk.exe" a
    ${If} ${Errors}
      StrCpy $R0 1
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\horavel_screen.exe"
    ClearErrors
    FileOpen $0 "$INSTDIR\horavel_screen.exe" a
    ${If} ${Errors}
      StrCpy $R0 1
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
FunctionEnd

; For every top-level window titled $R1 whose process runs $INSTDIR\$R1.exe:
; with $R2 "close", asks it to close (the programs keep no state); with $R2
; "end", ends its process.
Function ${UN}StopWindowsOf
  StrCpy $1 0
  ${Do}
    FindWindow $1 "" "$R1" 0 $1
    ${If} $1 == 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r2)'
    System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}|${PROCESS_TERMINATE}, i 0, i r2) p .r3'
    ${If} $3 != 0
      StrCpy $5 ${NSIS_MAX_STRLEN}
      System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i r5)'
      ${If} $4 == "$INSTDIR\$R1.exe"
        ${If} $R2 == "close"
          SendMessage $1 ${WM_CLOSE} 0 0 /TIMEOUT=2000
        ${Else}
          System::Call 'kernel32::TerminateProcess(p r3, i 1)'
        ${EndIf}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${Loop}
FunctionEnd

; Sets $R0 to 0 once neither program in $INSTDIR is in use, trying for up
; to $R3 tenths of a second.
Function ${UN}WaitUntilFree
  ${Do}
    Call ${UN}ProgramsInUse
    ${If} $R0 == 0
    ${OrIf} $R3 <= 0
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $R3 $R3 - 1
  ${Loop}
FunctionEnd

; Makes sure neither program runs from $INSTDIR before its files change.
; Interactively the user is asked to close them (Retry / Cancel); silently
; they are asked to close, then ended. What cannot be freed stops the
; installer or uninstaller with exit code 2.
Function ${UN}CloseRunningPrograms
  ${Do}
    Call ${UN}ProgramsInUse
    ${If} $R0 == 0
      Return
    ${EndIf}
    ${IfNot} ${Silent}
      ; On top and in front: the desk itself stays above other windows.
      ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION|MB_TOPMOST|MB_SETFOREGROUND \
          "horavel_desk 或 horavel_screen 正在运行。请先关闭它们，然后点击“重试”；点击“取消”退出。" \
          IDRETRY`
        ${Continue}
      ${EndIf}
      ${Break}
    ${EndIf}
    StrCpy $R2 "close"
    StrCpy $R1 "horavel_desk"
    Call ${UN}StopWindowsOf
    StrCpy $R1 "horavel_screen"
    Call ${UN}StopWindowsOf
    StrCpy $R3 50
    Call ${UN}WaitUntilFree
    ${If} $R0 == 0
      Return
    ${EndIf}
    ; A window with a box open does not close on request.
    StrCpy $R2 "end"
    StrCpy $R1 "horavel_desk"
    Call ${UN}StopWindowsOf
    StrCpy $R1 "horavel_screen"
    Call ${UN}StopWindowsOf
    StrCpy $R3 50
    Call ${UN}WaitUntilFree
    ${If} $R0 == 0
      Return
    ${EndIf}
    ${Break}
  ${Loop}
  DetailPrint "horavel_desk 或 horavel_screen 仍在运行，文件无法更改。"
  SetErrorLevel 2
  Quit
FunctionEnd

!macroend
!insertmacro RUNNING_PROGRAM_FUNCTIONS ""
!insertmacro RUNNING_PROGRAM_FUNCTIONS "un."

; ------------------------------------------------------------ install
; The folder given with /D= (NSIS sets it before .onInit), or empty.
Var CommandLineFolder

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} 需要 64 位 Windows。" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

; The finish page's start: as the signed-in user, never with the rights the
; installer may have been given. An administrator's installer runs elevated
; whichever kind of install was chosen, so the desk is always started through
; the shell (Explorer runs as that user), from its shortcut, which starts it
; in the install folder, where its sounds are.
Function StartDesk
  Exec '"$WINDIR\explorer.exe" "${DESK_SHORTCUT}"'
FunctionEnd

Section "${PRODUCT}"
  Call CloseRunningPrograms

  ; An earlier install in another folder, of the same kind (all users or
  ; this user), is removed first, so that nothing of it is left behind.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "正在卸载 $0 中的旧版本"
    ExecWait '"$0\uninstall.exe" /S /$MultiUser.InstallMode _?=$0' $1
    ${If} $1 != 0
      DetailPrint "旧版本无法卸载（$1）。"
      SetErrorLevel 2
      Quit
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}/horavel_desk.exe"
  File "${STAGE}/horavel_screen.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  SetOutPath "$INSTDIR\WAV"
  File "${STAGE}/WAV/Sound.mp3"
  File "${STAGE}/WAV/Ding.wav"

  ; A shortcut starts its program in the folder it names through SetOutPath:
  ; the install folder, where the programs find WAV\.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "${DESK_SHORTCUT}" "$INSTDIR\horavel_desk.exe"
  CreateShortCut "${SCREEN_SHORTCUT}" "$INSTDIR\horavel_screen.exe"
  CreateShortCut "${UNINSTALL_SHORTCUT}" "$INSTDIR\uninstall.exe" "/$MultiUser.InstallMode"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\horavel_desk.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; _?= runs the uninstaller where it is, so that whoever starts it (Apps, a
  ; deployment script) waits until the files are gone.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode _?=$INSTDIR'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode _?=$INSTDIR'
  !ifdef HOMEPAGE
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  !endif
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; ---------------------------------------------------------- uninstall
Function un.onInit
  SetRegView 64
  ; /cleanup=PID: a copy in the temporary folder, which removes the
  ; uninstaller that started it (run in place, it cannot remove its own
  ; file) and the folder, as soon as that one has ended.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/cleanup=" $R1
  ${IfNot} ${Errors}
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i R1) p .R2'
    ${If} $R2 != 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i 30000)'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
    ; A new install into the same folder, started the moment the uninstall
    ; returned, writes its programs before its uninstaller: its files stay.
    ${IfNot} ${FileExists} "$INSTDIR\horavel_desk.exe"
      Delete "$INSTDIR\uninstall.exe"
      RMDir "$INSTDIR"
    ${EndIf}
    ; Itself, on the next restart, as NSIS does with its own copies.
    Delete /REBOOTOK "$EXEPATH"
    Quit
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
  Call un.CloseRunningPrograms

  Delete "$INSTDIR\horavel_desk.exe"
  Delete "$INSTDIR\horavel_screen.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\WAV\Sound.mp3"
  Delete "$INSTDIR\WAV\Ding.wav"
  RMDir "$INSTDIR\WAV"
  ${If} ${FileExists} "$INSTDIR\horavel_desk.exe"
  ${OrIf} ${FileExists} "$INSTDIR\horavel_screen.exe"
  ${OrIf} ${FileExists} "$INSTDIR\WAV\Sound.mp3"
    DetailPrint "部分文件无法删除。"
    SetErrorLevel 2
    Quit
  ${EndIf}

  Delete "${DESK_SHORTCUT}"
  Delete "${SCREEN_SHORTCUT}"
  Delete "${UNINSTALL_SHORTCUT}"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; Run in place (_?=), so that its caller waits for all of the above, the
  ; uninstaller cannot delete its own running file: a copy of it does, and
  ; the folder with it, the moment this one has ended.
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    StrCpy $1 "$TEMP\horavel-uninstall-$0.exe"
    CopyFiles /SILENT "$EXEPATH" "$1"
    Exec '"$1" /S /cleanup=$0 _?=$INSTDIR'
  ${Else}
    RMDir "$INSTDIR"
  ${EndIf}
SectionEnd
