@echo off
rem Morvane with its local servers. The first run draws the sample installation (assetgen),
rem makes a signing key and a first, signed patch level. Then the local servers start in a small window of their own and
rem start the updater, which brings the installation up to date and starts the game; when the
rem game ends, the servers stop and their window closes.
setlocal
cd /d "%~dp0"
if not exist "install\World.txt" (
  echo Drawing the sample installation, once: a few seconds...
  assetgen.exe install >nul
  if errorlevel 1 goto failed
)
rem The local servers' signing key, made once; the installation trusts its public half, so the
rem updater applies only the levels signed with it.
if not exist "keys\patch.key" (
  devserver.exe keygen keys >nul
  if errorlevel 1 goto failed
)
copy /y "keys\patch.pub" "install\patch.pub" >nul
if not exist "patches\1" (
  if not exist "levels\0" mkdir "levels\0"
  if not exist "levels\1" mkdir "levels\1"
  echo Welcome to Morvane.> "levels\1\welcome.txt"
  echo This file came from the local patch server.>> "levels\1\welcome.txt"
  devserver.exe build-patch levels\0 levels\1 --patches patches --sign keys\patch.key >nul
  if errorlevel 1 goto failed
)
set "MORVANE_INSTALL=%~dp0install"
start "Morvane servers" /min devserver.exe --install install --patches patches --data data --log devserver.log --then Updater.exe
exit /b 0

:failed
echo.
echo Morvane could not be prepared: see the lines above.
pause
exit /b 1
