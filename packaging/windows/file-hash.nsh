; SPDX-FileCopyrightText: 2026 Horavel maintainers
; SPDX-License-Identifier: MIT
; FileSha256: sets $R0 to the SHA-256 of the file $R1 in lower-case hex, or
; to "" if the file cannot be read. Windows's own CryptoAPI does the hashing
; (NSIS has no hash of its own); the file is read 64 KiB at a time.

!define /IfNDef PROV_RSA_AES 24
!define /IfNDef CRYPT_VERIFYCONTEXT 0xF0000000
!define /IfNDef CALG_SHA_256 0x0000800c
!define /IfNDef HP_HASHVAL 2

Function FileSha256
  Push $0 ; the file
  Push $1 ; the provider
  Push $2 ; the hash
  Push $3 ; the buffer
  Push $4
  Push $5
  Push $6
  StrCpy $R0 ""
  StrCpy $1 0
  StrCpy $2 0
  ClearErrors
  FileOpen $0 $R1 r
  ${If} ${Errors}
    Goto done
  ${EndIf}
  System::Alloc 65536
  Pop $3
  System::Call 'advapi32::CryptAcquireContextW(*p .r1, p 0, p 0, i ${PROV_RSA_AES}, i ${CRYPT_VERIFYCONTEXT}) i .r4'
  ${If} $4 = 0
    Goto close
  ${EndIf}
  System::Call 'advapi32::CryptCreateHash(p r1, i ${CALG_SHA_256}, p 0, i 0, *p .r2) i .r4'
  ${If} $4 = 0
    Goto close
  ${EndIf}
  ${Do}
    System::Call 'kernel32::ReadFile(p r0, p r3, i 65536, *i .r5, p 0) i .r4'
    ${If} $4 = 0
      Goto close
    ${EndIf}
    ${If} $5 = 0
      ${Break}
    ${EndIf}
    System::Call 'advapi32::CryptHashData(p r2, p r3, i r5, i 0) i .r4'
    ${If} $4 = 0
      Goto close
    ${EndIf}
  ${Loop}
  System::Call 'advapi32::CryptGetHashParam(p r2, i ${HP_HASHVAL}, p r3, *i 32, i 0) i .r4'
  ${If} $4 = 0
    Goto close
  ${EndIf}
  StrCpy $6 0
  ${Do}
    IntPtrOp $4 $3 + $6
    System::Call '*$4(&i1 .r5)'
    IntOp $5 $5 & 0xFF
    IntFmt $5 "%02x" $5
    StrCpy $R0 "$R0$5"
    IntOp $6 $6 + 1
  ${LoopUntil} $6 >= 32
close:
  ${If} $2 != 0
    System::Call 'advapi32::CryptDestroyHash(p r2)'
  ${EndIf}
  ${If} $1 != 0
    System::Call 'advapi32::CryptReleaseContext(p r1, i 0)'
  ${EndIf}
  System::Free $3
  FileClose $0
done:
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
