; SPDX-FileCopyrightText: 2026 Horavel maintainers
; SPDX-License-Identifier: MIT
; The Windows installer of both programs, built with NSIS's makensis:
;   makensis -DVERSION=2.0.0.1 -DSTAGE=<folder> -DICON=<horavel.ico> -DPUBLISHER=<name>
;            [-DHOMEPAGE=<address>] -DOUTFILE=<setup.exe> horavel.nsi
; STAGE holds horavel_desk.exe, horavel_screen.exe, WAV/, README.txt and LICENSE.txt;
; ICON is the programs' icon and PUBLISHER the maker's name.
;
; It installs for all users (Program Files, HKLM, every user's Start menu)
; when run with administrator rights, whatever per-user copies exist, else
; for the current user alone (%LOCALAPPDATA%\Programs, HKCU, the user's Start
; menu). On the command line:
;   /S               installs (and uninstalls) without asking anything
;   /AllUsers        for all users; needs administrator rights
;   /CurrentUser     for the current user, even with administrator rights
;   /AllowDowngrade  replaces a newer install of the same kind without asking
;   /D=<folder>      installs there (the last switch, unquoted)
; An install over an earlier one of the same kind upgrades it in place; a
; sound under WAV\ that no Horavel installer shipped is the user's and stays.
; The programs must not be running from the install folder while files are
; written or removed: asked interactively, closed silently.
;
; The uninstaller removes the copy in its own folder, of the kind recorded
; there (uninstall.ini), whatever rights it runs with; a mode switch naming
; the other kind is refused.
;
; Exit codes, of both:
;   0  done
;   1  cancelled by the user
;   2  a file could not be written or removed (a program that would not
;      close, a file in use), or an earlier copy could not be uninstalled
;   3  not installed: a newer version of the same kind is installed (silently
;      without /AllowDowngrade, or the user said no)
;   4  not uninstalled: the switch names the other kind of install, or an
;      all-users copy without administrator rights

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
; An earlier install of the chosen kind is found, and upgraded, where it is.
; No default from an earlier install: an administrator's run installs for
; all users even where only a per-user copy exists.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
; The uninstaller chooses its kind by itself (un.onInit): MultiUser's would
; take an administrator's uninstaller to the all-users copy.
!define MULTIUSER_NOUNINSTALL
; MultiUser sets the folder whenever the kind of install is chosen, over the
; one given with /D=; this puts that one back.
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include WordFunc.nsh
!include file-hash.nsh
!include shipped-sounds.nsh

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
; Beside the uninstaller, the kind of install it belongs to.
!define KIND_RECORD "$INSTDIR\uninstall.ini"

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

; A newer version of the same kind is replaced only when asked: the user
; says so in a box, a silent run with /AllowDowngrade. Else exit code 3.
Function RefuseDowngrade
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 == ""
    Return
  ${EndIf}
  ${VersionCompare} $0 "${VERSION}" $1
  ${If} $1 != 1
    Return
  ${EndIf}
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "/AllowDowngrade" $3
  ${IfNot} ${Errors}
    DetailPrint "用 ${VERSION} 替换较新的版本 $0（/AllowDowngrade）"
    Return
  ${EndIf}
  ${If} ${Cmd} `MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2|MB_TOPMOST|MB_SETFOREGROUND \
      "已安装较新的版本 $0。要用较旧的版本 ${VERSION} 替换它吗？" /SD IDNO IDYES`
    Return
  ${EndIf}
  DetailPrint "已安装较新的版本 $0，未安装 ${VERSION}。"
  SetErrorLevel 3
  Quit
FunctionEnd

; Writes WAV\$R2 from the stage unless the file there is the user's own: one
; that no Horavel installer shipped (shipped-sounds.nsh).
!macro INSTALL_SOUND NAME
  StrCpy $R1 "$INSTDIR\WAV\${NAME}"
  Call IsUsersSound
  ${If} $R0 == 1
    DetailPrint "保留你自己的声音 WAV\${NAME}"
  ${Else}
    File "${STAGE}/WAV/${NAME}"
  ${EndIf}
!macroend

; Sets $R0 to 1 if the file $R1 is there and is none of the shipped sounds.
Function IsUsersSound
  ${IfNot} ${FileExists} $R1
    StrCpy $R0 0
    Return
  ${EndIf}
  Call FileSha256
  ; Unreadable: File reports it as it writes.
  StrCmp $R0 "" shipped
  !insertmacro HORAVEL_IF_SHIPPED_SOUND $R0 shipped
  StrCpy $R0 1
  Return
shipped:
  StrCpy $R0 0
FunctionEnd

Section "${PRODUCT}"
  Call RefuseDowngrade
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
  !insertmacro INSTALL_SOUND "Sound.mp3"
  !insertmacro INSTALL_SOUND "Ding.wav"

  ; A shortcut starts its program in the folder it names through SetOutPath:
  ; the install folder, where the programs find WAV\.
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "${DESK_SHORTCUT}" "$INSTDIR\horavel_desk.exe"
  CreateShortCut "${SCREEN_SHORTCUT}" "$INSTDIR\horavel_screen.exe"
  CreateShortCut "${UNINSTALL_SHORTCUT}" "$INSTDIR\uninstall.exe" "/$MultiUser.InstallMode"

  WriteINIStr "${KIND_RECORD}" "${PRODUCT}" "InstallMode" "$MultiUser.InstallMode"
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
; Sets the uninstaller to the kind of the copy in its own folder, $INSTDIR:
; the one its installer recorded there, or for a copy from before that
; record, the kind whose uninstall entry names this folder. Refuses (exit
; code 4) a switch that names the other kind, and an all-users copy without
; administrator rights: removing another copy than its own, or half of one,
; is never what was meant.
Function un.TakeOwnKind
  ReadINIStr $0 "${KIND_RECORD}" "${PRODUCT}" "InstallMode"
  ${If} $0 != "AllUsers"
  ${AndIf} $0 != "CurrentUser"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 == $INSTDIR
      StrCpy $0 "AllUsers"
    ${Else}
      StrCpy $0 "CurrentUser"
    ${EndIf}
  ${EndIf}
  ${If} $0 == "AllUsers"
    StrCpy $1 "/CurrentUser"
    StrCpy $2 "为所有用户"
  ${Else}
    StrCpy $1 "/AllUsers"
    StrCpy $2 "为当前用户"
  ${EndIf}
  ${un.GetParameters} $3
  ClearErrors
  ${un.GetOptions} $3 $1 $4
  ${IfNot} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR 中的 ${PRODUCT} 是$2安装的，不能用 $1 卸载。" /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
  ${If} $0 == "AllUsers"
    UserInfo::GetAccountType
    Pop $4
    ${If} $4 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "$INSTDIR 中的 ${PRODUCT} 是为所有用户安装的，需要管理员权限才能卸载。" /SD IDOK
      SetErrorLevel 4
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  StrCpy $MultiUser.InstallMode $0
FunctionEnd

; The deletion at the next restart that Windows offers for a file in use
; shows as a pending restart to deployment tools: nothing here asks for it.
Function un.onInit
  SetRegView 64
  ; /cleanup=PID [/remove=NAME]: a copy in the temporary folder, which
  ; removes the uninstaller that started it (NAME in $INSTDIR, by default
  ; uninstall.exe: a running program cannot remove its own file) and the
  ; folder, as soon as that one has ended. The cmd.exe that started the copy
  ; deletes it once it has ended in turn.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/cleanup=" $R1
  ${IfNot} ${Errors}
    ${un.GetOptions} $R0 "/remove=" $R3
    ${If} ${Errors}
      StrCpy $R3 "uninstall.exe"
    ${EndIf}
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i R1) p .R2'
    ${If} $R2 != 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i 30000)'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
    ; A new install into the same folder, started the moment the uninstall
    ; returned, writes its programs before its uninstaller: its files stay.
    ${IfNot} ${FileExists} "$INSTDIR\horavel_desk.exe"
      Delete "$INSTDIR\$R3"
      RMDir "$INSTDIR"
    ${EndIf}
    Quit
  ${EndIf}
  Call un.TakeOwnKind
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

  ; The shortcuts and the entry of this kind are this copy's unless the
  ; entry names another folder.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Delete "${DESK_SHORTCUT}"
    Delete "${SCREEN_SHORTCUT}"
    Delete "${UNINSTALL_SHORTCUT}"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  Delete "${KIND_RECORD}"

  ; Run in place (_?=), so that its caller waits for all of the above, the
  ; uninstaller cannot delete its own running file: a copy of it does, and
  ; the folder with it, the moment this one has ended. Started without _?=,
  ; it runs as NSIS's copy of itself in a folder of the temporary folder,
  ; which goes the same way. cmd.exe, hidden, runs the copy, waits for it to
  ; end and deletes it.
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    StrCpy $2 "$INSTDIR"
    StrCpy $3 "uninstall.exe"
  ${Else}
    RMDir "$INSTDIR"
    StrCpy $2 "$EXEDIR"
    StrCpy $3 "$EXEFILE"
  ${EndIf}
  ${If} $2 != $INSTDIR
  ${OrIf} ${FileExists} "$INSTDIR\uninstall.exe"
    System::Call 'kernel32::GetCurrentProcessId() i .r0'
    StrCpy $1 "$TEMP\horavel-uninstall-$0.exe"
    CopyFiles /SILENT "$EXEPATH" "$1"
    ; _?= takes the rest of the copy's command line: nothing between it and
    ; the "&" that ends it. A moment's wait (ping) and a second try, should
    ; the file still be held as the copy ends. cmd.exe starts in the
    ; temporary folder: a process's current folder cannot be removed.
    SetOutPath "$TEMP"
    ExecShell "" "$SYSDIR\cmd.exe" \
      '/c start "" /wait "$1" /S /cleanup=$0 /remove=$3 _?=$2& del /f /q "$1" & if exist "$1" ping -n 3 127.0.0.1 >nul & del /f /q "$1"' \
      SW_HIDE
  ${EndIf}
SectionEnd
