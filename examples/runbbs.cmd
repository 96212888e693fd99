@echo off
rem runbbs.cmd: starts the BBS and starts it again after its nightly event.
rem The events file (maximus-events.txt) ends Maximus with errorlevel 20 at
rem night; this loop then publishes the web pages and restarts the BBS.
rem
rem   errorlevel 0    the sysop shut the BBS down: the loop ends.
rem   errorlevel 20   quorix-publish.exe, then the BBS again. A failed
rem                   publish is said (yesterday's pages stay) and does not
rem                   keep the BBS down.
rem   any other       said, and the loop ends with it, so a BBS that fails
rem                   at once is not restarted over and over. Give each
rem                   exit errorlevel set in MAX.CTL a line below.
rem
rem A BBS that ends with errorlevel 20 within seconds of starting, time after
rem time (its event firing again at every start, say), would be published
rem and restarted thousands of times a minute: after BBS_QUICK_EXITS such
rem quick exits running, the loop waits BBS_RESTART_PAUSE seconds before
rem each further start, saying so, until a run lasts longer.
rem
rem Errorlevels are compared exactly, as "if errorlevel N" means N or more.
rem Copy this file out of C:\QUORIX (a newer zip unpacked there replaces
rem it), e.g. to C:\MAX, and edit the copy, setting QUORIX_PUBLISH to
rem C:\QUORIX\quorix-publish.exe there. Every setting can also be given in
rem the environment.
setlocal
rem Maximus waiting for callers (-w): exit= events work only there. A batch
rem file here needs cmd /c in front, or it would not come back to this loop.
if not defined BBS_COMMAND set "BBS_COMMAND=C:\MAX\MAX.EXE -w"
if not defined BBS_USER_FILE set "BBS_USER_FILE=C:\MAX\USER.BBS"
if not defined BBS_CALLERS_LOG set "BBS_CALLERS_LOG=C:\MAX\CALLERS.BBS"
if not defined BBS_WEB_FOLDER set "BBS_WEB_FOLDER=C:\inetpub\wwwroot\bbs"
rem quorix-publish.exe is found beside this file, in the unpacked zip.
if not defined QUORIX_PUBLISH set "QUORIX_PUBLISH=%~dp0quorix-publish.exe"
rem A run shorter than this many seconds that ends with errorlevel 20 is a
rem quick exit; after this many quick exits running, the loop waits this
rem many seconds before each further start.
if not defined BBS_QUICK_EXIT_SECONDS set "BBS_QUICK_EXIT_SECONDS=10"
if not defined BBS_QUICK_EXITS set "BBS_QUICK_EXITS=3"
if not defined BBS_RESTART_PAUSE set "BBS_RESTART_PAUSE=60"
set QUICK_EXITS=0

:start
call :seconds STARTED
%BBS_COMMAND%
set BBS_ERRORLEVEL=%errorlevel%
if "%BBS_ERRORLEVEL%"=="0" exit /b 0
if "%BBS_ERRORLEVEL%"=="20" goto nightly
>&2 echo runbbs: the BBS ended with errorlevel %BBS_ERRORLEVEL%; not starting it again
exit /b %BBS_ERRORLEVEL%

:nightly
call :seconds ENDED
set /a RAN=ENDED-STARTED
rem A run over midnight: the clock began again at 0.
if %RAN% lss 0 set /a RAN+=86400
set /a QUICK_EXITS+=1
if %RAN% geq %BBS_QUICK_EXIT_SECONDS% set QUICK_EXITS=0
"%QUORIX_PUBLISH%" --utf8 --calls 1000 "%BBS_USER_FILE%" "%BBS_CALLERS_LOG%" "%BBS_WEB_FOLDER%"
set PUBLISH_ERRORLEVEL=%errorlevel%
if not "%PUBLISH_ERRORLEVEL%"=="0" >&2 echo runbbs: quorix-publish ended with errorlevel %PUBLISH_ERRORLEVEL%; starting the BBS again
if %QUICK_EXITS% lss %BBS_QUICK_EXITS% goto start
>&2 echo runbbs: the BBS ended with errorlevel 20 within %BBS_QUICK_EXIT_SECONDS% seconds of starting %QUICK_EXITS% times running (is its event firing at every start?); waiting %BBS_RESTART_PAUSE% seconds before starting it again
if %BBS_RESTART_PAUSE% leq 0 goto start
rem ping answers from this machine once a second: N+1 answers take N seconds.
set /a PINGS=BBS_RESTART_PAUSE+1
ping -n %PINGS% 127.0.0.1 >nul
goto start

:seconds
rem Sets the variable named %1 to the seconds since midnight by %TIME%:
rem H:MM:SS.cc, with a space before a one-digit hour, or commas; a clock
rem of minutes and AM or PM (wine's) gives no seconds, counted as 0. The
rem 100 in front keeps 08 and 09 from being read as octal.
for /f "tokens=1-3 delims=:.,AMPamp " %%a in ("%TIME%") do set /a "%1=(100%%a %% 100)*3600+(100%%b %% 100)*60+(100%%c %% 100)"
exit /b 0
